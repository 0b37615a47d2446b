#include "weapons/cannon.h"

#include <algorithm>

#include "combat_fixture.h"

namespace {

using testing_support::blueFire;

class CannonTest : public testing_support::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        fill(90, 94, 320, 106, testing_support::empty);  // a tunnel from Blue to Green
    }
    int shotsInFlight(int p) const {
        return static_cast<int>(std::count_if(state.shotX[p].begin() + 1, state.shotX[p].end(),
                                              [](int16_t x) { return x != -1; }));
    }
    bool heard(uint16_t hz, size_t since = 0) const {
        const auto& tones = backend->tones();
        return std::any_of(tones.begin() + static_cast<long>(since), tones.end(),
                           [hz](const auto& t) { return t.hz == hz; });
    }
    void putShot(int p, int s, int16_t x, int16_t y, rounds::Direction dir) {
        state.shotX[p][s] = x;
        state.shotY[p][s] = y;
        state.shotDir[p][s] = dir;
    }
};

TEST_F(CannonTest, HoldingFireShootsEverySecondFrameAtSixtyEnergyAShot) {
    hold(blueFire);
    const int16_t fired[] = {1, 1, 2, 2, 3};
    const int16_t energy[] = {11338, 11336, 11274, 11272, 11210};
    for (int f = 0; f < 5; f++) {
        frame();
        EXPECT_EQ(rounds::matchStats.shotsFired[1], fired[f]) << "frame " << f + 1;
        EXPECT_EQ(state.energy[1], energy[f]) << "frame " << f + 1;
    }
    EXPECT_TRUE(heard(5000));
    // The first shot was moved in the frame it left: four pixels a frame from the centre.
    EXPECT_EQ(state.shotX[1][1], 100 + 4 * 5);
    EXPECT_EQ(state.shotY[1][1], 100);
    EXPECT_EQ(state.shotX[1][3], 104);

    // Released, the hold-off is gone and the next press fires at once.
    hold(blueFire, false);
    frame();
    hold(blueFire);
    frame();
    EXPECT_EQ(rounds::matchStats.shotsFired[1], 4);
}

TEST_F(CannonTest, WithSixInFlightAttemptsCountButCostAndSoundNothing) {
    hold(blueFire);
    frames(11);
    ASSERT_EQ(shotsInFlight(1), 6);
    ASSERT_EQ(rounds::matchStats.shotsFired[1], 6);
    frame();
    const int16_t energy = state.energy[1];
    const size_t tones = backend->tones().size();
    frame();
    EXPECT_EQ(rounds::matchStats.shotsFired[1], 7);
    EXPECT_EQ(state.energy[1], energy - 2);  // the drain only
    EXPECT_FALSE(heard(5000, tones));
}

TEST_F(CannonTest, ShotsAreDrawnHeadAndTailAndErasedAgain) {
    putShot(1, 2, 200, 100, 3);  // south-east: the tail is up and to the left
    putShot(2, 6, 250, 100, 6);
    weapons::drawShots(state);
    EXPECT_EQ(at(200, 100), testing_support::debris);
    EXPECT_EQ(at(199, 99), 4);
    EXPECT_EQ(at(250, 100), testing_support::debris);
    EXPECT_EQ(at(251, 100), 4);
    weapons::eraseShots(state);
    EXPECT_EQ(count(190, 94, 260, 106, testing_support::empty), 71 * 13);
}

TEST_F(CannonTest, AShotFliesThroughDebrisAndItsOwnTank) {
    fill(110, 99, 125, 101, testing_support::debris);
    hold(blueFire);
    frame();
    hold(blueFire, false);
    frames(6);
    EXPECT_EQ(state.shotX[1][1], 128);
    EXPECT_EQ(state.burstsInUse, 0);
}

TEST_F(CannonTest, WhatAShotMeetsNearTheOtherTank) {
    struct Case {
        const char* name;
        int16_t blueX;           // Blue's position on row 100 (Green stands at 300, 100)
        int16_t pixelX, pixelY;  // something solid, or -1
        int16_t shotX, shotY;    // the shot, flying east
        bool hit;
        int16_t burstX, burstY;
    };
    const Case cases[] = {
        {"barrel tip", 100, -1, -1, 293, 100, true, 296, 100},
        {"rock at distance 3, no tank pixel touched", 100, 297, 99, 293, 99, true, 296, 99},
        {"rock on a corner of the box, distance 4", 100, 297, 97, 293, 97, false, 296, 97},
        {"rock short of the radius", 100, 296, 103, 292, 103, false, 295, 103},
        // Green's barrel tip is also within 3 of Blue: it is Blue's own, the shot goes on.
        {"near both tanks", 294, -1, -1, 294, 100, true, 297, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        placeTank(1, c.blueX, 100, 2);
        if (c.pixelX >= 0) {
            world::worldSet(c.pixelX, c.pixelY, testing_support::rock);
        }
        putShot(1, 1, c.shotX, c.shotY, 2);
        state.meterPhase = 1;
        rounds::drawTank(state.tankX[1], state.tankY[1], 1, state.tankDir[1]);
        rounds::drawTank(300, 100, 2, 6);
        weapons::moveShots(state);

        EXPECT_EQ(state.shotX[1][1], -1) << c.name;
        ASSERT_EQ(state.burstsInUse, 1) << c.name;
        EXPECT_EQ(state.bursts[1].x[1], c.burstX * 32) << c.name;
        EXPECT_EQ(state.bursts[1].y[1], c.burstY * 32) << c.name;
        EXPECT_EQ(rounds::matchStats.shotsHit[1], c.hit ? 1 : 0) << c.name;
        EXPECT_EQ(state.shield[2], c.hit ? 11400 - 1792 : 11400) << c.name;
        EXPECT_EQ(state.meterPhase, c.hit ? 2 : 1) << c.name;
        EXPECT_EQ(state.bursts[1].lifetime, c.hit ? 7 : 3) << c.name;
        EXPECT_EQ(state.bursts[1].count, c.hit ? 20 : 7) << c.name;
        EXPECT_EQ(slotAhead(1), c.hit ? 1000 : 0) << c.name;
        if (!c.hit) {
            EXPECT_EQ(slotAhead(8), 130) << c.name;
        }
    }
}

TEST_F(CannonTest, AShotAtDirtFourPixelsAwayStopsAtTheBarrelTip) {
    for (rounds::Direction dir : {0, 2, 4, 6}) {
        SetUp();
        fill(90, 90, 110, 110, testing_support::dirt);
        fill(97, 97, 103, 103, testing_support::empty);
        placeTank(1, 100, 100, dir);
        hold(blueFire);
        frame();
        EXPECT_EQ(state.shotX[1][1], -1) << int(dir);
        ASSERT_EQ(state.burstsInUse, 1);
        EXPECT_EQ(state.bursts[1].count, 7);
        const int16_t tipX = static_cast<int16_t>(100 + 3 * rounds::directionDx[dir]);
        const int16_t tipY = static_cast<int16_t>(100 + 3 * rounds::directionDy[dir]);
        for (int k = 1; k <= 7; k++) {
            const rounds::DebrisBurst& b = state.bursts[1];
            if (b.x[k] != -1) {  // one debris step has run: each particle is within a pixel
                EXPECT_LE(std::abs(b.x[k] / 32 - tipX), 1) << int(dir);
                EXPECT_LE(std::abs(b.y[k] / 32 - tipY), 1) << int(dir);
            }
        }
    }
}

TEST_F(CannonTest, TwoHitsInOneFrameEachCountAndDestroyOnce) {
    struct Case {
        int16_t shield;
        bool destroyed;
        int bursts;
    };
    // The second shot meets rock beside the tank, so it still hits once the first has blown the
    // tank away.
    const Case cases[] = {{4000, false, 2}, {2000, true, 5}, {1000, true, 4}};
    for (const Case& c : cases) {
        SetUp();
        state.shield[2] = c.shield;
        rounds::drawTank(300, 100, 2, 6);
        world::worldSet(297, 99, testing_support::rock);
        putShot(1, 1, 293, 100, 2);
        putShot(1, 4, 293, 99, 2);
        weapons::moveShots(state);
        EXPECT_EQ(rounds::matchStats.shotsHit[1], 2) << c.shield;
        EXPECT_EQ(state.shield[2], c.shield - 2 * 1792) << c.shield;
        EXPECT_EQ(!rounds::matchStats.alive[2], c.destroyed) << c.shield;
        EXPECT_EQ(state.burstsInUse, c.bursts) << c.shield;
        if (c.destroyed) {
            // The debris of a destruction is thrown two steps beyond the hit.
            EXPECT_EQ(state.bursts[state.burstsInUse].x[1], 299 * 32) << c.shield;
        }
    }
}

TEST_F(CannonTest, TheSeventhHitDestroysAndTheRoundEndsTwentyFiveFramesLater) {
    placeTank(2, 140, 100, 6);
    hold(blueFire);
    int destructionFrame = 0;
    for (int f = 1; f <= 40 && destructionFrame == 0; f++) {
        const int16_t hits = rounds::matchStats.shotsHit[1];
        frame();
        if (rounds::matchStats.shotsHit[1] == 6 && hits == 5) {
            EXPECT_EQ(state.shield[2], 648);
            EXPECT_TRUE(rounds::matchStats.alive[2]);
        }
        if (!rounds::matchStats.alive[2]) {
            destructionFrame = f;
        }
    }
    ASSERT_NE(destructionFrame, 0);
    EXPECT_EQ(rounds::matchStats.shotsHit[1], 7);
    EXPECT_EQ(state.roundEndCountdown, 24);  // set to 25 and counted down in the same frame

    // Blue fires on through the wreck's empty place; the shots stop at the tunnel's end.
    frames(23);
    EXPECT_FALSE(state.roundOver);
    EXPECT_TRUE(rounds::matchStats.alive[1]);
    EXPECT_EQ(rounds::matchStats.shotsHit[1], 7);
    frame();
    EXPECT_TRUE(state.roundOver);
    EXPECT_EQ(state.burstsInUse, 0);  // the lifetime-24 burst is gone with the countdown
}

}  // namespace
