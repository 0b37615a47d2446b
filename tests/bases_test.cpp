#include "rounds/bases.h"

#include <cstdlib>
#include <cstring>

#include "pc/random.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

class BasesTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
    }

    // What the World holds where no base was drawn: dirt in two shades, a rock pixel here and
    // there, so that untouched pixels can be told from written ones.
    static world::TerrainColor ground(int x, int y) {
        return (x * 7 + y * 3) % 11 == 0 ? 7 : ((x + y) % 2 ? 6 : 8);
    }

    void fillGround() {
        for (int16_t y = 0; y < world::worldHeight; y++) {
            for (int16_t x = 0; x < world::worldWidth; x++) {
                world::worldSet(x, y, ground(x, y));
            }
        }
    }

    rounds::RoundState state;
};

TEST_F(BasesTest, AcceptedOnlyWhenMoreThanAHundredApartOneWay) {
    struct Case {
        int16_t x1, y1, x2, y2;
        bool accepted;
    };
    const Case cases[] = {
        {160, 200, 261, 200, true},   // 101 apart, level
        {261, 200, 160, 200, true},   // the same, the other way round
        {300, 160, 300, 261, true},   // 101 apart, one above the other
        {160, 160, 260, 260, false},  // 100 both ways
        {500, 300, 400, 200, false},
        {300, 300, 305, 305, false},  // close: the distance table's range
        {300, 300, 300, 300, false},
        {160, 160, 863, 351, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rounds::basesFarApart(c.x1, c.y1, c.x2, c.y2), c.accepted)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(BasesTest, PlacementDrawsFourNumbersPerTryUntilFarApart) {
    int redrawn = 0;
    for (uint64_t seed = 1; seed <= 500; seed++) {
        pc::seedRandom(seed);
        rounds::placeBases(state);
        for (int p = 1; p <= 2; p++) {
            ASSERT_GE(state.baseX[p], 160);
            ASSERT_LE(state.baseX[p], 863);
            ASSERT_GE(state.baseY[p], 160);
            ASSERT_LE(state.baseY[p], 351);
        }
        const int dx = std::abs(state.baseX[1] - state.baseX[2]);
        const int dy = std::abs(state.baseY[1] - state.baseY[2]);
        ASSERT_TRUE(dx > 100 || dy > 100) << dx << " " << dy;

        // The same generator from the same seed, drawn Blue x, Blue y, Green x, Green y.
        pc::seedRandom(seed);
        int tries = 0;
        int16_t x1, y1, x2, y2;
        do {
            x1 = static_cast<int16_t>(pc::random(704) + 160);
            y1 = static_cast<int16_t>(pc::random(192) + 160);
            x2 = static_cast<int16_t>(pc::random(704) + 160);
            y2 = static_cast<int16_t>(pc::random(192) + 160);
            tries++;
        } while (std::abs(x1 - x2) <= 100 && std::abs(y1 - y2) <= 100);
        ASSERT_EQ(state.baseX[1], x1);
        ASSERT_EQ(state.baseY[1], y1);
        ASSERT_EQ(state.baseX[2], x2);
        ASSERT_EQ(state.baseY[2], y2);
        redrawn += tries > 1;
    }
    EXPECT_GT(redrawn, 20);  // about one try in five is rejected
}

TEST_F(BasesTest, PlacementResetsTheStatisticsButNotWhoSurvived) {
    rounds::matchStats.roundNumber = 4;
    for (int p = 1; p <= 2; p++) {
        rounds::matchStats.wins[p] = 2;
        rounds::matchStats.shotsFired[p] = 90;
        rounds::matchStats.shotsHit[p] = 12;
        rounds::matchStats.metersDug[p] = 700;
        rounds::matchStats.metersTravelled[p] = 3000;
    }
    rounds::matchStats.alive = {false, false, true};
    pc::seedRandom(1);
    rounds::placeBases(state);
    EXPECT_EQ(rounds::matchStats.roundNumber, 1);
    for (int p = 1; p <= 2; p++) {
        EXPECT_EQ(rounds::matchStats.wins[p], 0);
        EXPECT_EQ(rounds::matchStats.shotsFired[p], 0);
        EXPECT_EQ(rounds::matchStats.shotsHit[p], 0);
        EXPECT_EQ(rounds::matchStats.metersDug[p], 0);
        EXPECT_EQ(rounds::matchStats.metersTravelled[p], 0);
    }
    EXPECT_FALSE(rounds::matchStats.alive[1]);
    EXPECT_TRUE(rounds::matchStats.alive[2]);
}

// The colour a base at (bx, by) gives the pixel, or -1 where it writes nothing.
int baseColour(int x, int y, int bx, int by, int colour) {
    const int dx = std::abs(x - bx);
    const int dy = std::abs(y - by);
    if (dx <= 16 && dy <= 16) {
        return 0;
    }
    if (dx == 17 && dy <= 16) {
        return colour;  // side walls, closed
    }
    if (dy == 17 && dx >= 4 && dx <= 17) {
        return colour;  // top and bottom walls beside the opening
    }
    return -1;
}

TEST_F(BasesTest, BasesAreOutlinesWithOpeningsThatKeepTheWorld) {
    fillGround();
    state.baseX = {0, 300, 611};
    state.baseY = {0, 200, 333};
    rounds::drawBases(state);
    for (int16_t y = 0; y < world::worldHeight; y++) {
        for (int16_t x = 0; x < world::worldWidth; x++) {
            int expected = baseColour(x, y, 300, 200, 9);
            if (expected < 0) {
                expected = baseColour(x, y, 611, 333, 10);
            }
            if (expected < 0) {
                expected = ground(x, y);
            }
            ASSERT_EQ(world::worldGet(x, y), expected) << x << "," << y;
        }
    }
    // The openings are seven pixels wide and what lay there stays, rock included.
    int openingRock = 0;
    for (int x = 297; x <= 303; x++) {
        openingRock += world::worldGet(x, 183) == 7 || world::worldGet(x, 217) == 7;
    }
    EXPECT_GT(openingRock, 0);
}

TEST_F(BasesTest, GreenIsDrawnAfterBlue) {
    fillGround();
    state.baseX = {0, 300, 320};
    state.baseY = {0, 200, 200};
    rounds::drawBases(state);
    EXPECT_EQ(world::worldGet(303, 200), 10);  // Green's left wall over Blue's inside
    EXPECT_EQ(world::worldGet(317, 200), 0);   // Green's inside over Blue's right wall
}

}  // namespace
