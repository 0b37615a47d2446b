// Explosions, debris and the destruction of a tank.
#pragma once

#include <cstdint>

#include "play/round_state.h"

namespace weapons {

void startBurst(play::RoundState& state, int16_t x, int16_t y, int16_t lifetime, int16_t count);
void updateBursts(play::RoundState& state);
void destroyTank(play::RoundState& state, int player, int16_t x, int16_t y);

}  // namespace weapons
