// Explosions, debris and the destruction of a tank.
#pragma once

#include <cstdint>

#include "rounds/round_state.h"

namespace weapons {

void startBurst(rounds::RoundState& state, int16_t x, int16_t y, int16_t lifetime, int16_t count);
void updateBursts(rounds::RoundState& state);
void destroyTank(rounds::RoundState& state, int player, int16_t x, int16_t y);

}  // namespace weapons
