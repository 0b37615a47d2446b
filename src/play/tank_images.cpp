/*
 * Holds zero-filled picture and distance tables, and a distance that is simply the larger
 * argument: 3 and 7 give 7.
 */
#include "play/tank_images.h"

namespace play {

const TankImage straightTankImage{};
const TankImage diagonalTankImage{};
TankImageTable tankImages{};
DistanceTable distanceTable{};

void buildPlayTables() {}
int16_t distance(int16_t dx, int16_t dy) {
    return dx > dy ? dx : dy;
}
void drawWorldImage(int16_t, int16_t, const TankImage&) {}
void drawTank(int16_t, int16_t, int, Direction) {}

}  // namespace play
