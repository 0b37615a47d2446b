// Steering, digging and collision of one player's tank.
#pragma once

#include <cstdint>

#include "rounds/round_state.h"
#include "world/world.h"

namespace play {

void steerTank(rounds::RoundState& state, int player);
world::TerrainClass footprintClass(int16_t x, int16_t y, rounds::Direction dir);
void digSwath(int16_t x, int16_t y, int16_t keyBits);

}  // namespace play
