#include "rounds/tank_images.h"

#include <cassert>
#include <cmath>

#include "world/world.h"

namespace rounds {

namespace {

constexpr uint8_t clear = 16;  // transparent cell

}  // namespace

// 1 tracks, 9 hull, 14 barrel; pointing north.
const TankImage straightTankImage{{
    {16, 16, 16, 14, 16, 16, 16},
    {16, 1, 16, 14, 16, 1, 16},
    {16, 1, 9, 14, 9, 1, 16},
    {16, 1, 9, 14, 9, 1, 16},
    {16, 1, 9, 9, 9, 1, 16},
    {16, 1, 9, 9, 9, 1, 16},
    {16, 1, 16, 16, 16, 1, 16},
}};

// Pointing north-east.
const TankImage diagonalTankImage{{
    {16, 16, 16, 1, 16, 16, 16},
    {16, 16, 1, 9, 16, 14, 16},
    {16, 1, 9, 9, 14, 16, 16},
    {1, 9, 9, 14, 9, 9, 1},
    {16, 16, 9, 9, 9, 1, 16},
    {16, 16, 16, 9, 1, 16, 16},
    {16, 16, 16, 1, 16, 16, 16},
}};

TankImageTable tankImages{};
DistanceTable distanceTable{};

void buildPlayTables() {
    for (int i = 0; i <= 10; i++) {
        for (int j = 0; j <= 10; j++) {
            distanceTable[i][j] =
                static_cast<uint8_t>(std::sqrt(static_cast<double>(i * i + j * j)));
        }
    }

    const TankImage& s = straightTankImage;
    const TankImage& d = diagonalTankImage;
    for (int set = 1; set <= 2; set++) {
        auto& images = tankImages[set];
        for (int r = 0; r < 7; r++) {
            for (int c = 0; c < 7; c++) {
                images[0][r][c] = s[r][c];
                images[2][c][6 - r] = s[r][c];
                images[4][6 - r][c] = s[r][c];
                // West is the north picture mirrored across the diagonal, so it is not the
                // mirror image of east: its tracks sit one column further right.
                images[6][c][r] = s[r][c];
                images[1][r][c] = d[r][c];
                images[3][6 - r][c] = d[r][c];
                images[5][6 - r][6 - c] = d[r][c];
                images[7][r][6 - c] = d[r][c];
            }
        }
    }

    for (auto& image : tankImages[2]) {
        for (auto& row : image) {
            for (uint8_t& cell : row) {
                if (cell == 1) {
                    cell = 2;
                } else if (cell == 9) {
                    cell = 10;
                }
            }
        }
    }

    for (int set = 3; set <= 4; set++) {
        for (int dir = 0; dir < 8; dir++) {
            for (int r = 0; r < 7; r++) {
                for (int c = 0; c < 7; c++) {
                    tankImages[set][dir][r][c] =
                        tankImages[set - 2][dir][r][c] == clear ? clear : 0;
                }
            }
        }
    }
}

// Past 10 the measure is the larger coordinate, so it is not monotonic there (10,10 gives 14,
// 11,11 gives 11); the rules of play are tuned to exactly this.
int16_t distance(int16_t dx, int16_t dy) {
    assert(dx >= 0 && dy >= 0 && "distance takes absolute differences");
    if (dx <= 10 && dy <= 10) {
        return distanceTable[dx][dy];
    }
    return dx > dy ? dx : dy;
}

// Straight into the World's storage: rows are contiguous, 512 bytes apart. Not clipped; the
// rock border keeps every tank well inside.
void drawWorldImage(int16_t left, int16_t top, const TankImage& image) {
    uint8_t* row = world::worldBase() + top * world::worldRowBytes;
    for (int r = 0; r < 7; r++, row += world::worldRowBytes) {
        for (int c = 0; c < 7; c++) {
            const uint8_t value = image[r][c];
            if (value == clear) {
                continue;
            }
            const int x = left + c;
            uint8_t& byte = row[x >> 1];
            if (x & 1) {
                byte = static_cast<uint8_t>((byte & 0x0F) | (value << 4));
            } else {
                byte = static_cast<uint8_t>((byte & 0xF0) | value);
            }
        }
    }
}

void drawTank(int16_t x, int16_t y, int set, Direction dir) {
    drawWorldImage(static_cast<int16_t>(x - 3), static_cast<int16_t>(y - 3), tankImages[set][dir]);
}

}  // namespace rounds
