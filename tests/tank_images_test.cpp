/*
 * Checks the tables that play builds at the start: the distance between two points, and the tank
 * pictures by set, direction, row and column. Sets 1 and 2 are the Blue and Green tanks, 3 and 4
 * the masks that erase them. Directions run clockwise from 0 for north, and the value 16 marks a
 * cell that drawing leaves untouched. The last test draws and erases tanks in the World and
 * compares its bytes with a copy changed by hand.
 */
#include "rounds/tank_images.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

using rounds::tankImages;

// Installs the emulated PC first, then allocates the World and builds the tables.
class TankImagesTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
        rounds::buildPlayTables();
    }
};

TEST_F(TankImagesTest, DistanceAtListedPoints) {
    struct Case {
        int16_t dx, dy, expected;
    };
    // Up to 10 in both directions the result is the square root rounded down: (4, 4) gives 5 from
    // 32. Once either exceeds 10 it is the larger of the two, so (10, 10) gives 14 but (10, 11)
    // only 11.
    const Case cases[] = {{0, 0, 0},   {6, 0, 6},    {5, 3, 5},    {4, 4, 5},    {10, 10, 14},
                          {11, 0, 11}, {10, 11, 11}, {11, 11, 11}, {14, 14, 14}, {15, 0, 15},
                          {3, 4, 5},   {0, 6, 6},    {5, 5, 7},    {6, 8, 10},   {0, 10, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(rounds::distance(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
        EXPECT_EQ(rounds::distance(c.dy, c.dx), c.expected) << "symmetric " << c.dx << "," << c.dy;
    }
}

TEST_F(TankImagesTest, DistanceTableIsTheIntegerSquareRoot) {
    for (int i = 0; i <= 10; i++) {
        for (int j = 0; j <= 10; j++) {
            const int k = rounds::distanceTable[i][j];
            // Together the two bounds allow a single k. For (5, 5) it is 7, since 49 <= 50 < 64.
            EXPECT_LE(k * k, i * i + j * j);
            EXPECT_GT((k + 1) * (k + 1), i * i + j * j);
        }
    }
}

// The two consequences other rules rely on: the spacing of tanks and the square of the base zone.
TEST_F(TankImagesTest, DistanceThresholdsUsedByPlay) {
    for (int16_t dx = 0; dx <= 40; dx++) {
        for (int16_t dy = 0; dy <= 40; dy++) {
            // Rounding down keeps this exact: the root is below 6 just when the sum is below 36.
            // Beyond the table the result is at least 11.
            EXPECT_EQ(rounds::distance(dx, dy) < 6, dx * dx + dy * dy < 36) << dx << "," << dy;
            // A square, not a circle: the table ends at 14 for (10, 10), and outside it the larger
            // offset decides.
            EXPECT_EQ(rounds::distance(dx, dy) < 15, dx <= 14 && dy <= 14) << dx << "," << dy;
        }
    }
}

TEST_F(TankImagesTest, StoredPicturesAndTheirTurns) {
    EXPECT_EQ(tankImages[1][0], rounds::straightTankImage);
    EXPECT_EQ(tankImages[1][1], rounds::diagonalTankImage);

    // East: tracks in rows 1 and 5 from column 0 to 5, barrel in row 3 from column 3 to 6.
    const rounds::TankImage east{{
        {16, 16, 16, 16, 16, 16, 16},
        {2, 2, 2, 2, 2, 2, 16},
        {16, 10, 10, 10, 10, 16, 16},
        {16, 10, 10, 14, 14, 14, 14},
        {16, 10, 10, 10, 10, 16, 16},
        {2, 2, 2, 2, 2, 2, 16},
        {16, 16, 16, 16, 16, 16, 16},
    }};
    EXPECT_EQ(tankImages[2][2], east);

    // West is not east mirrored: tracks from column 1 to 6, barrel from column 0 to 3.
    const rounds::TankImage& west = tankImages[1][6];
    for (int c = 0; c < 7; c++) {
        EXPECT_EQ(west[1][c], c >= 1 ? 1 : 16) << c;
        EXPECT_EQ(west[5][c], c >= 1 ? 1 : 16) << c;
        EXPECT_EQ(west[3][c] == 14, c <= 3) << c;
    }

    for (int r = 0; r < 7; r++) {
        for (int c = 0; c < 7; c++) {
            const uint8_t s = rounds::straightTankImage[r][c];
            const uint8_t d = rounds::diagonalTankImage[r][c];
            // The barrel tip at row 0, column 3 of the north picture moves to row 3, column 6 for
            // east, row 6, column 3 for south and row 3, column 0 for west.
            EXPECT_EQ(tankImages[1][2][c][6 - r], s);
            EXPECT_EQ(tankImages[1][4][6 - r][c], s);
            EXPECT_EQ(tankImages[1][6][c][r], s);
            EXPECT_EQ(tankImages[1][3][6 - r][c], d);
            EXPECT_EQ(tankImages[1][5][6 - r][6 - c], d);
            EXPECT_EQ(tankImages[1][7][r][6 - c], d);
        }
    }
}

TEST_F(TankImagesTest, GreenSwapsTracksAndHullOnly) {
    for (int dir = 0; dir < 8; dir++) {
        for (int r = 0; r < 7; r++) {
            for (int c = 0; c < 7; c++) {
                const uint8_t blue = tankImages[1][dir][r][c];
                // Tracks change from 1 to 2 and the hull from 9 to 10; the barrel's 14 and the
                // untouched 16 stay.
                const uint8_t expected = blue == 1 ? 2 : blue == 9 ? 10 : blue;
                EXPECT_EQ(tankImages[2][dir][r][c], expected);
            }
        }
    }
}

TEST_F(TankImagesTest, EraseMasksCoverTheTankWithZero) {
    EXPECT_EQ(tankImages[3], tankImages[4]);
    for (int dir = 0; dir < 8; dir++) {
        for (int r = 0; r < 7; r++) {
            for (int c = 0; c < 7; c++) {
                const uint8_t mask = tankImages[3][dir][r][c];
                // Writing 0 just where the tank has a pixel lets the same drawing routine erase
                // it.
                EXPECT_EQ(mask, tankImages[1][dir][r][c] == 16 ? 16 : 0);
            }
        }
    }
}

using Bytes = std::vector<uint8_t>;

Bytes worldCopy() {
    return Bytes(world::worldBase(), world::worldBase() + world::worldBytes);
}

// A byte holds two pixels, the even x in the low four bits and the odd x in the high four: x = 101
// is the high half of byte 50 in its row.
void clearPixel(Bytes& bytes, int x, int y) {
    uint8_t& byte = bytes[y * world::worldRowBytes + x / 2];
    byte = static_cast<uint8_t>(x & 1 ? byte & 0x0F : byte & 0xF0);
}

// A World of varied bytes: drawing then erasing leaves the tank's cells 0 and nothing else changed.
TEST_F(TankImagesTest, DrawThenEraseLeavesOnlyTheFootprintEmpty) {
    for (int y = 0; y < world::worldHeight; y++) {
        for (int i = 0; i < world::worldRowBytes; i++) {
            // The cast wraps the sum to a byte, and neighbouring bytes differ, so a write to a
            // wrong place is likely to show.
            world::worldRows[y][i] = static_cast<uint8_t>(y * 7 + i * 13 + 0x61);
        }
    }
    // An even and an odd x, so that the picture's left edge falls once on the high and once on the
    // low half of a byte.
    const struct { int16_t x, y; } places[] = {{100, 100}, {101, 57}};
    for (const auto& at : places) {
        for (int set = 1; set <= 2; set++) {
            for (rounds::Direction dir = 0; dir < 8; dir++) {
                // Taken anew for each direction, because the erased footprints of earlier rounds
                // stay in the World.
                const Bytes before = worldCopy();
                Bytes drawn = before;
                Bytes erased = before;
                rounds::drawTank(at.x, at.y, set, dir);
                for (int r = 0; r < 7; r++) {
                    for (int c = 0; c < 7; c++) {
                        const uint8_t v = tankImages[set][dir][r][c];
                        if (v == 16) {
                            continue;
                        }
                        const int x = at.x - 3 + c;
                        const int y = at.y - 3 + r;
                        EXPECT_EQ(world::worldGet(x, y), v);
                        // The old four bits must be cleared before the new value is or-ed in, or
                        // the two would mix.
                        clearPixel(drawn, x, y);
                        drawn[y * world::worldRowBytes + x / 2] |=
                            static_cast<uint8_t>(x & 1 ? v << 4 : v);
                        clearPixel(erased, x, y);
                    }
                }
                EXPECT_TRUE(worldCopy() == drawn) << "set " << set << " dir " << int{dir};
                // Set 1 is erased with mask 3 and set 2 with mask 4, in the direction that was
                // drawn; another direction would leave pixels of the tank behind.
                rounds::drawTank(at.x, at.y, set + 2, dir);
                EXPECT_TRUE(worldCopy() == erased) << "set " << set << " dir " << int{dir};
            }
        }
    }
}

}  // namespace
