// Tank pictures, erase masks and the distance measure, built once at start-up.
#pragma once

#include <array>
#include <cstdint>

#include "rounds/round_state.h"

namespace rounds {

using TankImage = std::array<std::array<uint8_t, 7>, 7>;  // 16: transparent
// [set 1..4][direction 0..7]: 1 Blue, 2 Green, 3 and 4 their erase masks.
using TankImageTable = std::array<std::array<TankImage, 8>, 5>;
using DistanceTable = std::array<std::array<uint8_t, 11>, 11>;

extern const TankImage straightTankImage;
extern const TankImage diagonalTankImage;
extern TankImageTable tankImages;
extern DistanceTable distanceTable;

void buildPlayTables();
int16_t distance(int16_t dx, int16_t dy);
void drawWorldImage(int16_t left, int16_t top, const TankImage& image);
void drawTank(int16_t x, int16_t y, int set, Direction dir);

}  // namespace rounds
