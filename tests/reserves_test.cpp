/*
 * Checks how energy and shield rise at the bases, fall by the drain and are clamped, and how low
 * energy brings static into the view. The tests place tanks near two bases on a cleared field,
 * then either call one function of play directly or run whole frames to see the steps act
 * together. Arrays are indexed by player, 1 for Blue and 2 for Green, with entry 0 as filler. The
 * static tests also depend on the generator, so where an exact draw matters they seed it first.
 */
#include "play/reserves.h"

#include "combat_fixture.h"

namespace {

class ReservesTest : public testing_support::CombatFixture {
  protected:
    // The common setup runs first, so that the cleared field and the base positions here have the
    // last word. The drain test calls this again for every case.
    void SetUp() override {
        CombatFixture::SetUp();
        fill(60, 60, 340, 140, testing_support::empty);
        state.baseX = {0, 150, 250};
        state.baseY = {0, 100, 100};
    }
};

TEST_F(ReservesTest, BasesServeTheTwentyNineSquareAroundTheirCentre) {
    struct Case {
        int base;        // whose base the tank stands at
        int16_t dx, dy;  // offset from its centre
        int16_t energy, shield;
    };
    // An offset of 14 on either axis is still served and 15 is not, which makes 14 + 1 + 14 = 29
    // positions a side. The own base adds 80 energy and 40 shield, the other one 30 energy and no
    // shield.
    const Case cases[] = {
        {1, 0, 0, 5080, 5040},    {1, 14, 14, 5080, 5040},   {1, -14, -14, 5080, 5040},
        {1, 10, 10, 5080, 5040},  {1, 14, -3, 5080, 5040},   {1, 15, 0, 5000, 5000},
        {1, 0, 15, 5000, 5000},   {1, -15, -15, 5000, 5000}, {2, 0, 0, 5030, 5000},
        {2, -14, 14, 5030, 5000}, {2, 0, -15, 5000, 5000},
    };
    for (const Case& c : cases) {
        placeTank(1, static_cast<int16_t>(state.baseX[c.base] + c.dx),
                  static_cast<int16_t>(state.baseY[c.base] + c.dy), 2);
        state.energy[1] = 5000;
        state.shield[1] = 5000;
        play::serviceAtBases(state, 1);
        EXPECT_EQ(state.energy[1], c.energy) << c.base << " " << c.dx << "," << c.dy;
        EXPECT_EQ(state.shield[1], c.shield) << c.base << " " << c.dx << "," << c.dy;
    }
    // Green is served the other way round.
    placeTank(2, 250, 100, 6);
    state.energy[2] = 5000;
    state.shield[2] = 5000;
    play::serviceAtBases(state, 2);
    EXPECT_EQ(state.energy[2], 5080);
    EXPECT_EQ(state.shield[2], 5040);
}

TEST_F(ReservesTest, ParkedInTheOwnBaseFillsUpToTheCap) {
    placeTank(1, 150, 100, 2);
    state.energy[1] = 3;
    state.shield[1] = 1;
    // A frame in the own base nets 78 energy: 80 from the service less 2 for the drain. After 146
    // frames that is 11391, and one more would reach 11469, so the cap of 11400 shows.
    frames(146);
    EXPECT_EQ(state.energy[1], 3 + 146 * 78);
    frame();
    EXPECT_EQ(state.energy[1], 11400);
    // This makes 284 frames in all. The shield is then 1 + 284 * 40 = 11361, and the 285th frame
    // would give 11401, which is cut to 11400.
    frames(285 - 147 - 1);
    EXPECT_LT(state.shield[1], 11400);
    frame();
    EXPECT_EQ(state.shield[1], 11400);
    frames(3);
    EXPECT_EQ(state.energy[1], 11400);
}

TEST_F(ReservesTest, TheOtherBaseGivesEnergyOnly) {
    placeTank(1, 250, 100, 2);
    placeTank(2, 300, 130, 6);
    state.energy[1] = 1000;
    state.shield[1] = 1000;
    frames(10);
    // The other base gives 30 and the drain takes 2, so 28 a frame remain.
    EXPECT_EQ(state.energy[1], 1000 + 10 * 28);
    EXPECT_EQ(state.shield[1], 1000);
}

TEST_F(ReservesTest, TheDrainComesBeforeTheServiceAndTheDestructionTest) {
    struct Case {
        const char* name;
        int16_t energy;
        int16_t x;            // on row 100; Blue's base is at 150
        int16_t countdown;    // -1: nobody destroyed yet
        bool destroyed;       // after the first frame
        int16_t energyAfter;  // after the first frame, when not destroyed
        bool destroyedNextFrame;
    };
    // With energy 2 the drain leaves 0, and the tank is lost although its base would have given
    // 80. With 3 in the base, drain and step lead to -1 and the service to 79; a clamp before the
    // service would have made it 81.
    const Case cases[] = {
        {"energy 2 in the own base", 2, 150, -1, true, 0, false},
        {"energy 1", 1, 100, -1, true, 0, false},
        // The drain leaves 1, the step takes it to -1, the clamp raises it to 1.
        {"energy 3 moves once more", 3, 100, -1, false, 1, true},
        {"energy 3 in the own base", 3, 150, -1, false, 3 - 2 - 2 + 80, false},
        // During the countdown the tank is stuck at 1 and wins the round.
        {"energy 2 in the countdown", 2, 100, 10, false, 1, false},
    };
    for (const Case& c : cases) {
        // A destroyed tank and a running countdown would carry over into the next case without a
        // new setup.
        SetUp();
        placeTank(1, c.x, 100, 2);
        state.moving[1] = true;
        state.energy[1] = c.energy;
        state.roundEndCountdown = c.countdown;
        hold(testing_support::blueRight);
        frame();
        EXPECT_EQ(!rounds::matchStats.alive[1], c.destroyed) << c.name;
        if (c.destroyed) {
            EXPECT_EQ(state.roundEndCountdown, 24) << c.name;
            EXPECT_EQ(state.tankX[1], c.x) << c.name;  // no steering in that turn
            continue;
        }
        EXPECT_EQ(state.energy[1], c.energyAfter) << c.name;
        frame();
        EXPECT_EQ(!rounds::matchStats.alive[1], c.destroyedNextFrame) << c.name;
    }
}

TEST_F(ReservesTest, ClampRaisesBothReservesOfBothPlayersToOne) {
    state.energy = {0, -65, 1};
    state.shield = {0, 0, -10000};
    play::clampReserves(state);
    EXPECT_EQ(state.energy[1], 1);
    EXPECT_EQ(state.energy[2], 1);
    EXPECT_EQ(state.shield[1], 1);
    EXPECT_EQ(state.shield[2], 1);
    // Reserves of 1 or more, up to the cap, pass through unchanged.
    state.energy = {0, 2, 11400};
    state.shield = {0, 7, 11400};
    play::clampReserves(state);
    EXPECT_EQ(state.energy[1], 2);
    EXPECT_EQ(state.shield[2], 11400);
}

// The first seed whose first draw below `range` lands in [from, to).
uint64_t seedDrawing(int32_t range, int from, int to) {
    // The loop has no limit, so the wanted range must overlap the numbers from 0 up to the range
    // drawn from. It leaves the generator one draw on, so callers seed it again.
    for (uint64_t seed = 1;; seed++) {
        pc::seedRandom(seed);
        const int r = pc::random(range);
        if (r >= from && r < to) {
            return seed;
        }
    }
}

TEST_F(ReservesTest, StaticThresholds) {
    struct Case {
        int16_t energy;
        int from, to;  // the first draw below energy lands here
        bool starts;   // a new burst is drawn
    };
    // From 3200 up nothing is drawn. From 1400 to 3199 a draw below 25 starts a burst, and under
    // 1400 a draw below 80 does, so at 80 or less every draw starts one.
    const Case cases[] = {
        {3200, 0, 1, false},  // no draw at all
        {3199, 0, 25, true},  {3199, 25, 80, false},   {1400, 0, 25, true}, {1400, 25, 80, false},
        {1399, 25, 80, true}, {1399, 80, 1399, false}, {80, 0, 80, true},   {1, 0, 1, true},
    };
    for (const Case& c : cases) {
        const uint64_t seed = c.energy >= 3200 ? 5 : seedDrawing(c.energy, c.from, c.to);
        pc::seedRandom(seed);
        state.energy[1] = c.energy;
        state.staticFrames[1] = 77;  // any new draw replaces it
        play::updateViewStatic(state, 1);
        const uint64_t draws = pc::randomDraws();
        if (c.starts) {
            // One draw decides on the burst and at least one more sets its length.
            EXPECT_GE(draws, 2u) << c.energy << " " << c.from;
            EXPECT_LE(state.staticFrames[1], c.energy < 1400 ? 4 : 3) << c.energy;
        } else {
            EXPECT_EQ(draws, c.energy >= 3200 ? 0u : 1u) << c.energy << " " << c.from;
            // Without a new burst the old count simply runs down by one, from 77 to 76.
            EXPECT_EQ(state.staticFrames[1], 76) << c.energy << " " << c.from;
            EXPECT_TRUE(state.viewStatic);
        }
    }
}

TEST_F(ReservesTest, ABurstOfStaticPlaysOutAtHighEnergy) {
    state.energy[2] = 3200;
    state.staticFrames[2] = 3;
    // A count of 3 gives three frames of static, then stays at 0 instead of going negative.
    for (bool shown : {true, true, true, false, false}) {
        play::updateViewStatic(state, 2);
        EXPECT_EQ(state.viewStatic, shown);
    }
    EXPECT_EQ(state.staticFrames[2], 0);
}

TEST_F(ReservesTest, AtVeryLowEnergyStaticComesMostFrames) {
    state.energy[1] = 80;
    int shown = 0;
    for (int i = 0; i < 1000; i++) {
        play::updateViewStatic(state, 1);
        shown += state.viewStatic;
    }
    // A new count of 0..4 every frame, used at once unless it is 0: static four frames in five.
    EXPECT_GT(shown, 750);
    // About 800 of the 1000 frames are expected; the margin of 50 on both sides allows for chance.
    EXPECT_LT(shown, 850);
}

}  // namespace
