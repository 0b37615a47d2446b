#include "play/match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "keyboard/key_state.h"
#include "rounds/tank_images.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

using keyboard::keyDown;
using rounds::matchStats;

constexpr uint64_t second = 1'000'000;

// An empty World inside a rock border 40 pixels thick.
void fillWorld() {
    for (int y = 0; y < world::worldHeight; y++) {
        const bool rockRow = y < 40 || y >= world::worldHeight - 40;
        std::memset(world::worldRows[y], rockRow ? 0x77 : 0x00, world::worldRowBytes);
        if (!rockRow) {
            std::memset(world::worldRows[y], 0x77, 20);
            std::memset(world::worldRows[y] + world::worldRowBytes - 20, 0x77, 20);
        }
    }
}

class MatchTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
        rounds::buildPlayTables();
        fillWorld();
        keyDown.fill(0);
    }
    void TearDown() override {
        keyboard::removeKeyboard();
        screen::leaveLowRes();  // the mode's record outlives the PC
        PcFixture::TearDown();
    }

    // A round in progress with both tanks in open ground, far from the bases.
    void startRound() {
        state = rounds::RoundState{};
        state.baseX = {0, 600, 900};
        state.baseY = {0, 400, 400};
        play::setUpRound(state);
        state.meterPhase = 2;
        state.tankX = {0, 200, 230};
        state.tankY = {0, 200, 200};
        screen::enterLowRes();
        screen::drawPlayScreen();
    }
    // The pixel of player p's view at the tank's centre.
    uint8_t viewCentre(int p) {
        const int left = p == 1 ? 2 : 82;
        return screen::readPixel(static_cast<uint8_t>(left + 38 + state.tankX[p] % 2), 40);
    }

    rounds::RoundState state;
};

TEST_F(MatchTest, SetUpRoundPutsTanksInTheirBases) {
    state.baseX = {0, 100, 800};
    state.baseY = {0, 300, 120};
    state.shotX[1][3] = 50;
    state.shotY[1][3] = 60;
    state.bursts[4].active = true;
    state.burstsInUse = 4;
    state.soundQueue[9] = 440;
    matchStats.alive = {false, false, false};
    play::setUpRound(state);
    EXPECT_EQ(state.tankX[1], 100);
    EXPECT_EQ(state.tankY[2], 120);
    EXPECT_EQ(state.tankDir[1], 2);
    EXPECT_EQ(state.tankDir[2], 6);
    EXPECT_EQ(state.shotX[1][3], -1);
    EXPECT_EQ(state.shotY[1][3], 60);  // kept
    EXPECT_FALSE(state.bursts[4].active);
    EXPECT_EQ(state.burstsInUse, 0);
    EXPECT_EQ(state.soundQueue[9], 0);
    EXPECT_EQ(state.roundEndCountdown, -1);
    for (int p = 1; p <= 2; p++) {
        EXPECT_TRUE(matchStats.alive[p]);
        EXPECT_EQ(state.energy[p], 11400);
        EXPECT_EQ(state.shieldShown[p], 0);
        EXPECT_EQ(state.digDelay[p], -1);
    }
}

// Steering must not meet its own picture, shots and views must meet the tanks, and the World must
// be left without them.
TEST_F(MatchTest, TanksStandInTheWorldOnlyForShotsAndViews) {
    startRound();
    keyDown[keyboard::keyAssignment.rightKey[1]] = 1;
    state.moving[1] = true;
    state.shotX[1][1] = 224;  // Blue's shot three pixels short of Green's barrel
    state.shotY[1][1] = 200;
    state.shotDir[1][1] = 2;

    play::runFrame(state);

    EXPECT_EQ(state.tankX[1], 201);            // it moved: its own picture was not there
    EXPECT_EQ(state.shield[2], 11400 - 1792);  // the shot met Green's drawn tank
    EXPECT_EQ(state.shotX[1][1], -1);
    EXPECT_EQ(viewCentre(1), 14);  // both views show the tanks (barrel)
    EXPECT_EQ(viewCentre(2), 14);
    for (int p = 1; p <= 2; p++) {
        for (int dy = -3; dy <= 3; dy++) {
            for (int dx = -3; dx <= 3; dx++) {
                const world::TerrainColor c =
                    world::worldGet(static_cast<int16_t>(state.tankX[p] + dx),
                                    static_cast<int16_t>(state.tankY[p] + dy));
                EXPECT_TRUE(c == 0 || c == 12) << "player " << p << " " << dx << "," << dy;
            }
        }
    }
    // The meters came up in the first frame: both shields and Blue's energy; Green's next.
    EXPECT_EQ(state.shieldShown[1], 11400);
    EXPECT_EQ(state.energyShown[1], state.energy[1]);
    EXPECT_EQ(state.energyShown[2], 0);
    play::runFrame(state);
    EXPECT_EQ(state.energyShown[2], state.energy[2]);
}

TEST_F(MatchTest, EscEndsTheMatchAtTheEndOfTheFrame) {
    startRound();
    keyDown[keyboard::escKey] = 1;
    play::runFrame(state);
    EXPECT_TRUE(state.roundOver);
    EXPECT_TRUE(state.matchOver);
    EXPECT_EQ(state.energy[2], 11400 - 2);   // the turns still ran
    EXPECT_EQ(state.shieldShown[2], 11400);  // and the meters
}

TEST_F(MatchTest, SoundKeys) {
    startRound();
    keyDown[keyboard::soundOffKey] = 1;
    play::runFrame(state);
    EXPECT_FALSE(state.soundOn);
    ASSERT_FALSE(backend->tones().empty());
    EXPECT_EQ(backend->tones().back().hz, 0);
    keyDown[keyboard::soundOffKey] = 0;
    keyDown[keyboard::soundOnKey] = 1;
    play::runFrame(state);
    EXPECT_TRUE(state.soundOn);
}

// Destroyed in frame n, the round ends after frame n + 24; the survivor goes on meanwhile, and
// running dry itself changes nothing.
TEST_F(MatchTest, RoundEndCountdown) {
    startRound();
    state.shield[2] = 0;
    play::runFrame(state);  // frame n
    EXPECT_FALSE(matchStats.alive[2]);
    EXPECT_EQ(state.roundEndCountdown, 24);
    keyDown[keyboard::keyAssignment.rightKey[1]] = 1;
    for (int frame = 1; frame <= 24; frame++) {
        EXPECT_FALSE(state.roundOver) << frame;
        if (frame == 10) {
            state.energy[1] = 0;
        }
        play::runFrame(state);
    }
    EXPECT_TRUE(state.roundOver);
    EXPECT_FALSE(state.matchOver);
    EXPECT_TRUE(matchStats.alive[1]);
    EXPECT_GT(state.tankX[1], 200);

    matchStats.roundNumber = 1;
    matchStats.wins = {0, 0, 0};
    play::endRound(state);
    EXPECT_EQ(matchStats.roundNumber, 2);
    EXPECT_EQ(matchStats.wins[1], 1);
    EXPECT_EQ(matchStats.wins[2], 0);
    EXPECT_FALSE(screen::lowRes.modeActive);
    // Tanks, shots and the debris of the explosion are gone from the World.
    for (int16_t x = 150; x < 300; x++) {
        for (int16_t y = 150; y < 250; y++) {
            ASSERT_EQ(world::worldGet(x, y), 0) << x << "," << y;
        }
    }
}

TEST_F(MatchTest, RoundEndScores) {
    const struct {
        bool blueAlive, greenAlive;
        int16_t winsBefore1, winsBefore2, wins1, wins2;
        bool over;
    } cases[] = {
        {true, true, 2, 2, 2, 2, false},  // ESC with both alive: nobody scores
        {true, false, 0, 0, 1, 0, false},
        {false, true, 1, 2, 1, 3, true},  // the third win ends the match
        {true, false, 2, 1, 3, 1, true},
    };
    for (const auto& c : cases) {
        startRound();
        matchStats.alive = {false, c.blueAlive, c.greenAlive};
        matchStats.wins = {0, c.winsBefore1, c.winsBefore2};
        matchStats.roundNumber = 3;
        play::endRound(state);
        EXPECT_EQ(matchStats.wins[1], c.wins1);
        EXPECT_EQ(matchStats.wins[2], c.wins2);
        EXPECT_EQ(matchStats.roundNumber, 4);
        EXPECT_EQ(state.matchOver, c.over);
    }
}

TEST_F(MatchTest, RoundBannerAndItsSweep) {
    matchStats.roundNumber = 3;
    matchStats.wins = {0, 2, 0};
    const uint64_t start = backend->now();
    play::showRoundBanner();
    EXPECT_EQ(backend->now() - start, 80 * 40'000u);  // 80 steps of 40 ms
    EXPECT_EQ(textAt(33, 7, 11), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(textAt(33, 8, 11), "\xB3 ROUND 3 \xB3");
    EXPECT_EQ(textAt(33, 9, 11), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(attrAt(33, 7), 5);
    EXPECT_EQ(attrAt(43, 8), 5);
    EXPECT_EQ(textAt(24, 15, 4), "BLUE");
    EXPECT_EQ(attrAt(24, 15), 9);
    EXPECT_EQ(textAt(26, 17, 1), "2");
    EXPECT_EQ(textAt(49, 15, 5), "GREEN");
    EXPECT_EQ(attrAt(49, 15), 10);
    EXPECT_EQ(textAt(51, 17, 1), "0");
    EXPECT_EQ(attrAt(51, 17), 10);
    // After the 80th step cell j of the sweep holds colour (80 + j) mod 6.
    for (int j = 0; j < 7; j++) {
        EXPECT_EQ(attrAt(35 + j, 8), play::roundBannerColors[(80 + j) % 6]) << j;
    }
    EXPECT_EQ(attrAt(42, 8), 5);  // the closing blank is not swept
}

TEST_F(MatchTest, FrameMarkerLeavesATrailAndWraps) {
    startRound();
    state.markerPos = 314;
    keyDown[keyboard::markerKey] = 1;
    play::stepFrameMarker(state);
    play::stepFrameMarker(state);
    EXPECT_EQ(state.markerPos, 318);
    EXPECT_EQ(attrAt(77, 1), 0x10);
    EXPECT_EQ(attrAt(78, 1), 0x10);
    EXPECT_EQ(attrAt(79, 1), 0xFF);
    play::stepFrameMarker(state);
    EXPECT_EQ(state.markerPos, 160);
    EXPECT_EQ(attrAt(0, 1), 0xFF);
    keyDown[keyboard::markerKey] = 0;
    play::stepFrameMarker(state);  // released: it moves on, nothing drawn
    play::stepFrameMarker(state);
    EXPECT_EQ(state.markerPos, 164);
    EXPECT_EQ(attrAt(0, 1), 0xFF);
    EXPECT_EQ(attrAt(1, 1), 0x01);
}

TEST_F(MatchTest, FramesArePacedByTheTick) {
    state.lastTick = machine->readTickCount();
    const uint64_t start = backend->now();
    play::waitForNextTick(state);
    const uint64_t waited = backend->now() - start;
    EXPECT_GT(waited, 0u);
    EXPECT_LE(waited, 56'000u);
    // A frame that overran: the count has moved on and the next frame starts at once.
    backend->waitUntil(*machine, backend->now() + 80'000, false);
    const uint64_t before = backend->now();
    play::waitForNextTick(state);
    EXPECT_LE(backend->now() - before, 2'000u);
}

// A whole match in virtual time: every round is ended by destroying the tank of the player the
// script chooses (Green in odd rounds, Blue in even ones), so it takes all five rounds.
TEST_F(MatchTest, FiveRoundsToThreeWins) {
    std::set<std::string> banners;
    for (uint64_t t = 0; t < 60 * second; t += second / 10) {
        backend->schedule(t, [&](pc::Pc&) {
            if (!keyboard::keyboardInstalled()) {
                return;
            }
            if (!screen::lowRes.modeActive) {
                const std::string banner = textAt(35, 8, 7);
                if (banner.starts_with("ROUND")) {  // not before the banner is drawn
                    banners.insert(banner);
                }
            } else if (state.roundEndCountdown < 0 && !state.roundOver) {
                state.shield[matchStats.roundNumber % 2 == 1 ? 2 : 1] = 0;
            }
        });
    }
    backend->scheduleBytes(5 * second, {0x1E, 0x9E});    // typed during play: must not leak
    backend->scheduleBytes(200 * second, {0x39, 0xB9});  // dismisses the overview
    machine->shiftFlags() = 0xFF;

    play::playMatch(state);

    EXPECT_EQ(matchStats.roundNumber, 6);
    EXPECT_EQ(matchStats.wins[1], 3);
    EXPECT_EQ(matchStats.wins[2], 2);
    EXPECT_TRUE(matchStats.alive[1]);
    EXPECT_FALSE(matchStats.alive[2]);
    EXPECT_EQ(banners,
              (std::set<std::string>{"ROUND 1", "ROUND 2", "ROUND 3", "ROUND 4", "ROUND 5"}));
    EXPECT_FALSE(keyboard::keyboardInstalled());
    EXPECT_EQ(machine->getInterruptVector(9), &pc::biosKeyboardInterrupt);
    EXPECT_EQ(machine->shiftFlags(), 0xF0);
    EXPECT_FALSE(backend->hasPendingEvents());  // the overview needed the last key
    EXPECT_FALSE(machine->biosKeyAvailable());
    EXPECT_FALSE(screen::lowRes.modeActive);
}

TEST_F(MatchTest, EscHeldAtTheStartEndsAfterOneFrame) {
    // ESC goes down during the banner and stays down.
    backend->scheduleBytes(second, {0x01});
    backend->scheduleBytes(200 * second, {0x81, 0x39, 0xB9});
    play::playMatch(state);
    EXPECT_EQ(matchStats.roundNumber, 2);
    EXPECT_EQ(matchStats.wins[1], 0);
    EXPECT_EQ(matchStats.wins[2], 0);
    EXPECT_TRUE(matchStats.alive[1]);
    EXPECT_TRUE(matchStats.alive[2]);
    EXPECT_EQ(state.markerPos, 162);  // one frame
}

}  // namespace
