/*
 * Checks debris bursts and the destruction of a tank in a square of empty ground carved out of the
 * rock, mostly around its centre at 420, 220. startBurst takes a slot in state.bursts and draws
 * random velocities; updateBursts then moves the bursts one step at a time until a burst has
 * outlived its lifetime, when its debris is erased and its slot is free again. Slots and particles
 * count from 1. burstsInUse is the highest slot still needed, not the number of active bursts, and
 * destroyTank builds on all this by starting four bursts at once.
 */
#include "weapons/debris.h"

#include "combat_fixture.h"

namespace {

class DebrisTest : public testing_support::CombatFixture {
  protected:
    // The base has to run first, since it fills the World with rock and would bury the square.
    // Both ends are included, so the square is 41 by 41 pixels.
    void SetUp() override {
        CombatFixture::SetUp();
        fill(400, 200, 440, 240, testing_support::empty);
    }
    // Moves the bursts alone: no full frame is played, so tanks and the round's countdown stand
    // still.
    void steps(int n) {
        for (int i = 0; i < n; i++) {
            weapons::updateBursts(state);
        }
    }
    const rounds::DebrisBurst& burst(int slot) const { return state.bursts[slot]; }
};

TEST_F(DebrisTest, ParticlesStartOnTheCentreWithVelocitiesFromPairsOfDraws) {
    // The seed is set twice: this pass writes down the draws, and after the second seeding
    // startBurst must take the same ones in the same order, four for each particle.
    pc::seedRandom(77);
    int16_t expectedDx[8], expectedDy[8];
    for (int k = 1; k <= 7; k++) {
        // The draws are named one by one because declarators are evaluated from left to right,
        // while two calls within one subtraction have no fixed order.
        const int16_t r1 = pc::random(32), r2 = pc::random(32);
        const int16_t r3 = pc::random(32), r4 = pc::random(32);
        expectedDx[k] = static_cast<int16_t>(r2 - r1);
        expectedDy[k] = static_cast<int16_t>(r4 - r3);
    }
    pc::seedRandom(77);
    weapons::startBurst(state, 420, 220, 3, 7);
    ASSERT_EQ(state.burstsInUse, 1);
    EXPECT_TRUE(burst(1).active);
    EXPECT_EQ(burst(1).count, 7);
    EXPECT_EQ(burst(1).lifetime, 3);
    EXPECT_EQ(burst(1).age, 0);
    for (int k = 1; k <= 7; k++) {
        // Positions are in 1/32 of a pixel, so 420 is stored as 13440.
        EXPECT_EQ(burst(1).x[k], 420 * 32);
        EXPECT_EQ(burst(1).y[k], 220 * 32);
        EXPECT_EQ(burst(1).dx[k], expectedDx[k]) << k;
        EXPECT_EQ(burst(1).dy[k], expectedDy[k]) << k;
    }
}

TEST_F(DebrisTest, ABurstIsDrawnForItsLifetimeAndGoneAfterOneStepMore) {
    weapons::startBurst(state, 420, 220, 3, 7);
    for (int step = 1; step <= 3; step++) {
        weapons::updateBursts(state);
        EXPECT_GT(count(400, 200, 440, 240, testing_support::debris), 0) << step;
        EXPECT_EQ(burst(1).age, step);
    }
    // The fourth step of a burst with lifetime 3 draws nothing, erases what the third left and
    // frees the slot.
    weapons::updateBursts(state);
    EXPECT_EQ(count(400, 200, 440, 240, testing_support::debris), 0);
    EXPECT_FALSE(burst(1).active);
    EXPECT_EQ(state.burstsInUse, 0);
}

TEST_F(DebrisTest, ABurstInARockPocketStopsAtTheRockAndLeavesTheCentreEmpty) {
    fill(400, 200, 440, 240, testing_support::rock);
    // A single pixel that debris can clear, with rock on every side.
    world::worldSet(420, 220, testing_support::darkDirt);
    weapons::startBurst(state, 420, 220, 7, 40);
    steps(1);
    // The first step clears the centre; moving particles meet rock at once (negative velocities
    // leave the centre pixel at once, positive ones after a while) and stop there.
    for (int k = 1; k <= 40; k++) {
        const bool still = burst(1).dx[k] == 0 && burst(1).dy[k] == 0;
        // From 13440 a velocity of -1 gives 13439, which is already in pixel 419; +1 stays in
        // pixel 420 until 13471.
        const bool leftAtOnce = burst(1).dx[k] < 0 || burst(1).dy[k] < 0;
        if (still) {
            EXPECT_EQ(burst(1).x[k], 420 * 32);
        } else if (leftAtOnce) {
            // A particle that has stopped is marked by -1 in x.
            EXPECT_EQ(burst(1).x[k], -1) << k;
        }
    }
    // With the step above this makes eight, one more than the lifetime of 7.
    steps(7);
    EXPECT_EQ(state.burstsInUse, 0);
    EXPECT_EQ(at(420, 220), testing_support::empty);
    EXPECT_EQ(count(400, 200, 440, 240, testing_support::rock), 41 * 41 - 1);
}

TEST_F(DebrisTest, DebrisEatsDirtButNotRockOrBaseWalls) {
    fill(400, 200, 440, 240, testing_support::dirt);
    fill(400, 200, 440, 205, testing_support::rock);
    fill(400, 235, 440, 240, testing_support::baseWall);
    // Dark dirt through the middle, between the rock above and the base wall below, so both kinds
    // of dirt lie in the debris's way.
    fill(418, 206, 422, 234, testing_support::darkDirt);
    for (int i = 0; i < 4; i++) {
        weapons::startBurst(state, 420, 220, 24, 40);
    }
    // One step more than the lifetime of 24, so that all four bursts have ended and erased
    // themselves.
    steps(25);
    EXPECT_EQ(state.burstsInUse, 0);
    EXPECT_EQ(count(400, 200, 440, 240, testing_support::debris), 0);
    const int dug = count(400, 206, 440, 234, testing_support::empty);
    EXPECT_GT(dug, 20);
    EXPECT_EQ(count(400, 200, 440, 205, testing_support::rock), 41 * 6);
    EXPECT_EQ(count(400, 235, 440, 240, testing_support::baseWall), 41 * 6);
    // All 29 * 29 pixels must be dirt, dark dirt or empty, so no other colour is left behind.
    EXPECT_EQ(count(406, 206, 434, 234, testing_support::dirt) +
                  count(406, 206, 434, 234, testing_support::darkDirt) +
                  count(406, 206, 434, 234, testing_support::empty),
              29 * 29);
}

TEST_F(DebrisTest, BurstsInUseShrinksOnlyPastEndedSlots) {
    struct Case {
        int16_t first, second;  // lifetimes of the bursts in slots 1 and 2
        int afterFirstEnds;     // burstsInUse when the shorter one has ended
    };
    // With 5 and 2 the upper slot ends first and the number falls to 1. With 2 and 5 slot 1 is
    // free but slot 2 still runs, so it stays at 2.
    const Case cases[] = {{5, 2, 1}, {2, 5, 2}};
    for (const Case& c : cases) {
        play::setUpRound(state);
        weapons::startBurst(state, 410, 210, c.first, 3);
        weapons::startBurst(state, 430, 230, c.second, 3);
        ASSERT_EQ(state.burstsInUse, 2);
        steps(3);  // the lifetime-2 burst ends in its third step
        EXPECT_EQ(state.burstsInUse, c.afterFirstEnds) << c.first;
        // A new burst takes the first free slot below burstsInUse.
        weapons::startBurst(state, 420, 220, 1, 1);
        EXPECT_EQ(state.burstsInUse, 2);
        EXPECT_TRUE(burst(1).active && burst(2).active);
        // Six steps in all, just enough to end the burst of lifetime 5.
        steps(3);
        EXPECT_EQ(state.burstsInUse, 0) << c.first;
    }
}

TEST_F(DebrisTest, AThirtyFirstBurstIsDropped) {
    for (int i = 0; i < 31; i++) {
        weapons::startBurst(state, 420, 220, 2, 1);
    }
    EXPECT_EQ(state.burstsInUse, 30);
    const uint64_t draws = pc::randomDraws();
    weapons::startBurst(state, 420, 220, 2, 1);
    // A dropped burst takes no random numbers, so it does not shift the draws that follow.
    EXPECT_EQ(pc::randomDraws(), draws);
}

TEST_F(DebrisTest, DestroyingATankOncePerRound) {
    placeTank(2, 420, 220, 6);
    rounds::drawTank(420, 220, 2, 6);
    // The hit is off the tank's centre on purpose of the checks below: the tank is erased around
    // 420, 220 but the bursts start at 422, 221.
    weapons::destroyTank(state, 2, 422, 221);

    EXPECT_EQ(count(417, 217, 423, 223, testing_support::empty), 49);  // the tank is gone
    EXPECT_FALSE(rounds::matchStats.alive[2]);
    EXPECT_EQ(state.roundEndCountdown, 25);
    EXPECT_EQ(slotAhead(1), 1000);
    ASSERT_EQ(state.burstsInUse, 4);
    // Entry 0 is only there so that the index matches the slot.
    const int16_t lifetimes[] = {0, 24, 20, 16, 12};
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(burst(i).lifetime, lifetimes[i]);
        EXPECT_EQ(burst(i).count, 40);
        EXPECT_EQ(burst(i).x[40], 422 * 32);
        EXPECT_EQ(burst(i).y[40], 221 * 32);
    }

    // The other tank running out in the same round is not destroyed.
    state.roundEndCountdown = 10;
    // Emptied, like the countdown moved to 10, so that a second destruction would show as a new
    // sound or a restart at 25.
    state.soundQueue.fill(0);
    rounds::drawTank(state.tankX[1], state.tankY[1], 1, state.tankDir[1]);
    weapons::destroyTank(state, 1, state.tankX[1], state.tankY[1]);
    EXPECT_TRUE(rounds::matchStats.alive[1]);
    EXPECT_EQ(state.roundEndCountdown, 10);
    EXPECT_EQ(state.burstsInUse, 4);
    EXPECT_EQ(slotAhead(1), 0);
    EXPECT_EQ(at(state.tankX[1], state.tankY[1]), 14);  // still drawn: the barrel
}

TEST_F(DebrisTest, TheLongestBurstOfADestructionEndsWithinTheCountdown) {
    weapons::destroyTank(state, 2, 420, 220);
    steps(24);
    // The bursts of 20, 16 and 12 are over; the one of 24 sits in slot 1, so the number could
    // shrink to 1. It ends in step 25, the length of the countdown.
    EXPECT_EQ(state.burstsInUse, 1);
    steps(1);
    EXPECT_EQ(state.burstsInUse, 0);
    EXPECT_EQ(count(400, 200, 440, 240, testing_support::debris), 0);
}

}  // namespace
