/*
 * Checks how held keys become turns, steps and digging, mostly by running whole frames and
 * comparing position, energy and the match counters. The first frame of a press only turns the
 * tank. From the next frame on, a step must first keep its distance from the other tank; then it
 * digs, is blocked or moves. The moving flag and digDelay carry this from one frame to the next,
 * so the tests depend on exact frame counts. Positions are tank centres, with the 7 x 7 picture
 * reaching three pixels to each side.
 */
#include "play/steering.h"

#include <set>
#include <utility>
#include <vector>

#include "combat_fixture.h"

namespace {

using namespace testing_support;

class SteeringTest : public CombatFixture {
  protected:
    // Blue at (100, 100) pointing east in an empty 7 x 7 pocket of `around`.
    void pocket(world::TerrainColor around) {
        fill(80, 80, 140, 120, around);
        fill(97, 97, 103, 103, empty);
    }
    void expectBlueAt(int x, int y, const char* what) {
        EXPECT_EQ(state.tankX[1], x) << what;
        EXPECT_EQ(state.tankY[1], y) << what;
    }
};

TEST_F(SteeringTest, APixelAFrameInTunnelAndEveryThirdFrameInDirt) {
    struct Case {
        const char* name;
        world::TerrainColor ground;
        std::vector<uint8_t> keys;
        int frames;
        int16_t x, y;
        // Energy falls by 2 a frame, 2 a pixel moved and 2 a dig. "dirt south" turns in frame 1,
        // digs in 2, 5 and 8 and moves in 4 and 7: 16 + 6 + 4.
        int16_t energy, dug, travelled;
    };
    const Case cases[] = {
        // The first frame of a press only turns; then one pixel a frame.
        {"tunnel east", empty, {blueRight}, 10, 109, 100, 11400 - 20 - 18, 0, 9},
        {"tunnel north-east", empty, {blueUp, blueRight}, 6, 105, 95, 11400 - 12 - 10, 0, 5},
        {"tunnel south-west", empty, {blueDown, blueLeft}, 4, 97, 103, 11400 - 8 - 6, 0, 3},
        // Dig, wait, move: ten energy a pixel with the drain.
        {"dirt east", dirt, {blueRight}, 7, 102, 100, 11400 - 14 - 4 - 4, 2, 2},
        {"dark dirt west", darkDirt, {blueLeft}, 7, 98, 100, 11400 - 14 - 4 - 4, 2, 2},
        {"dirt south", dirt, {blueDown}, 8, 100, 102, 11400 - 16 - 6 - 4, 3, 2},
        {"dirt north-west", dirt, {blueUp, blueLeft}, 7, 98, 98, 11400 - 14 - 4 - 4, 2, 2},
    };
    for (const Case& c : cases) {
        // Starts each case afresh; position, energy and the global match counters would otherwise
        // carry over.
        SetUp();
        pocket(c.ground);
        if (c.ground == empty) {
            fill(80, 80, 140, 120, empty);
        }
        for (uint8_t key : c.keys) {
            hold(key);
        }
        frames(c.frames);
        expectBlueAt(c.x, c.y, c.name);
        EXPECT_EQ(state.energy[1], c.energy) << c.name;
        EXPECT_EQ(rounds::matchStats.metersDug[1], c.dug) << c.name;
        EXPECT_EQ(rounds::matchStats.metersTravelled[1], c.travelled) << c.name;
    }
}

TEST_F(SteeringTest, KeysChooseTheDirection) {
    struct Case {
        std::vector<uint8_t> keys;
        int player;
        rounds::Direction dir;  // from a tank pointing north-west
        bool moving;
    };
    const Case cases[] = {
        {{blueUp}, 1, 0, true},
        {{blueUp, blueRight}, 1, 1, true},
        {{blueRight}, 1, 2, true},
        {{blueDown, blueRight}, 1, 3, true},
        {{blueDown}, 1, 4, true},
        {{blueAlternateDown}, 1, 4, true},  // S steers Blue down as well as X
        {{blueDown, blueAlternateDown}, 1, 4, true},
        {{blueAlternateDown, blueLeft}, 1, 5, true},
        {{blueLeft}, 1, 6, true},
        {{blueUp, blueDown}, 1, 7, false},  // cancel: no key counts
        {{blueUp, blueDown, blueRight}, 1, 2, true},
        {{blueRight, blueLeft, blueDown}, 1, 4, true},
        {{greenDown, greenLeft}, 2, 5, true},
        {{greenUp, greenRight}, 2, 1, true},
        {{blueAlternateDown}, 2, 7, false},  // S is Blue's only
    };
    fill(80, 80, 320, 120, empty);
    for (const Case& c : cases) {
        releaseAll();
        for (int p = 1; p <= 2; p++) {
            // No case that moves expects 7, so a changed direction must come from the keys, and an
            // unchanged one shows that they were ignored. With moving false, each call counts as
            // the first frame of a press.
            state.tankDir[p] = 7;
            state.moving[p] = false;
        }
        for (uint8_t key : c.keys) {
            hold(key);
        }
        play::steerTank(state, c.player);
        EXPECT_EQ(state.tankDir[c.player], c.dir) << c.keys.size() << " keys, player " << c.player;
        EXPECT_EQ(state.moving[c.player], c.moving);
        EXPECT_EQ(state.tankX[c.player], c.player == 1 ? 100 : 300);  // a first frame never moves
    }
}

TEST_F(SteeringTest, ATapTurnsAndNeverMoves) {
    fill(80, 80, 140, 120, empty);
    for (int i = 0; i < 3; i++) {
        hold(blueUp);
        frame();
        EXPECT_EQ(state.tankDir[1], 0);
        releaseAll();
        // A frame without keys ends the press. Without it the next key would continue the old
        // press and could move the tank.
        frame();
        hold(blueDown);
        frame();
        EXPECT_EQ(state.tankDir[1], 4);
        releaseAll();
        frame();
    }
    expectBlueAt(100, 100, "tapped");
    EXPECT_EQ(rounds::matchStats.metersTravelled[1], 0);
}

TEST_F(SteeringTest, ATurnRefusedByRockIsTakenWithTheStep) {
    fill(80, 80, 140, 120, empty);
    state.tankDir[1] = 0;
    // The north picture is empty in its left column, so the tank can stand beside this pixel. The
    // east picture has a track there. One step east the picture begins at x = 98 and misses the
    // rock, so turn and step succeed together.
    world::worldSet(97, 98, rock);  // under the east picture here, but not one step east
    hold(blueRight);
    frame();
    EXPECT_EQ(state.tankDir[1], 0);
    expectBlueAt(100, 100, "turn refused");
    frame();
    EXPECT_EQ(state.tankDir[1], 2);
    expectBlueAt(101, 100, "stepped and turned");
}

TEST_F(SteeringTest, TurningInsideDirtIsFreeAndTheFrameClearsTheNewPicture) {
    fill(80, 80, 140, 120, dirt);
    // Set 3 is the erase mask, so this carves the shape of the tank out of the dirt that the fill
    // has just put over it.
    rounds::drawTank(100, 100, 3, 2);  // only the east picture's cells are empty
    hold(blueUp);
    frame();
    EXPECT_EQ(state.tankDir[1], 0);
    EXPECT_EQ(at(98, 103), empty);  // a north track cell, dirt before
    EXPECT_EQ(at(97, 103), dirt);   // outside the picture
    // Only the frame's drain of 2 is paid, although dirt was cleared.
    EXPECT_EQ(state.energy[1], 11398);
    EXPECT_EQ(rounds::matchStats.metersDug[1], 0);
}

TEST_F(SteeringTest, TankCentresKeepTheirDistance) {
    struct Case {
        const char* name;
        int16_t dx, dy;  // offset to Green after a step east
        // A step is allowed when dx * dx + dy * dy is at least 36: (5, 4) gives 41 and passes, (5,
        // 3) gives 34 and is refused. A wreck keeps its distance like a living tank.
        bool allowed;
        bool greenAlive;
    };
    const Case cases[] = {
        {"(4, 5)", 4, 5, true, true},         {"(4, 4)", 4, 4, false, true},
        {"(3, 5)", 3, 5, false, true},        {"(0, 6)", 0, 6, true, true},
        {"(6, 0)", 6, 0, true, true},         {"(5, 0)", 5, 0, false, true},
        {"(5, 3)", 5, 3, false, true},        {"(5, 4)", 5, 4, true, true},
        {"(5, 0) wreck", 5, 0, false, false},
    };
    fill(80, 60, 320, 140, empty);
    for (const Case& c : cases) {
        placeTank(1, 100, 100, 2);
        // Counted from 101, the centre Blue would have after the step, not from where it stands.
        placeTank(2, static_cast<int16_t>(101 + c.dx), static_cast<int16_t>(100 + c.dy), 6);
        rounds::matchStats.alive[2] = c.greenAlive;
        // Makes this frame a later one of the press, so that it tries a step instead of only
        // turning.
        state.moving[1] = true;
        hold(blueRight);
        frame();
        EXPECT_EQ(state.tankX[1], c.allowed ? 101 : 100) << c.name;
    }
}

TEST_F(SteeringTest, ApproachingTheOtherTankStopsSixApartOrAtFiveFive) {
    fill(80, 80, 200, 200, empty);
    placeTank(2, 130, 100, 6);
    hold(blueRight);
    // More frames than the way needs, so the tank has to be held back: 24 steps here, 25 on the
    // diagonal.
    frames(40);
    expectBlueAt(124, 100, "along the row");

    releaseAll();
    placeTank(1, 100, 100, 3);
    placeTank(2, 130, 130, 7);
    hold(blueRight);
    hold(blueDown);
    frames(40);
    // At (5, 5) the squares add up to 50; one more step would give (4, 4), which is 32 and below
    // 36.
    expectBlueAt(125, 125, "along the diagonal");
}

TEST_F(SteeringTest, TheSpacingTestComesBeforeTheDig) {
    pocket(dirt);
    placeTank(2, 106, 100, 6);
    fill(104, 97, 109, 103, empty);  // Green's place; Blue faces dirt above and below it
    state.tankDir[1] = 0;
    hold(blueUp);
    hold(blueRight);
    // The step to (101, 99) would leave an offset of (5, 1) to Green, far too close. It is refused
    // in both frames after the turn, and only the drain of 2 a frame is paid.
    frames(3);
    expectBlueAt(100, 100, "held back");
    EXPECT_EQ(at(100, 96), dirt);  // the swath up would have dug it
    EXPECT_EQ(rounds::matchStats.metersDug[1], 0);
    EXPECT_EQ(state.energy[1], 11400 - 6);
}

TEST_F(SteeringTest, FireWhileMovingWidensTheTunnel) {
    fill(80, 80, 200, 120, dirt);
    fill(90, 98, 200, 102, empty);  // five rows: the east picture's height
    fill(201, 80, 220, 120, rock);
    hold(blueRight);
    hold(blueFire);
    // The first frame turns, the second steps to 101. The tunnel already fits the tank, so the
    // digging comes from the held fire key alone and brings no waiting frame.
    frames(2);
    expectBlueAt(101, 100, "moved");
    EXPECT_EQ(at(103, 97), empty);  // the swath's middle line, one row above the tunnel
    EXPECT_EQ(at(103, 103), empty);
    // The swath for centre 101 is seven pixels long at x = 103 but only five at x = 104, from 98
    // to 102.
    EXPECT_EQ(at(104, 97), dirt);
    EXPECT_EQ(rounds::matchStats.metersDug[1], 1);
    EXPECT_EQ(rounds::matchStats.metersTravelled[1], 1);
    // The widening dig is free; the shot is not.
    EXPECT_EQ(state.energy[1], 11400 - 4 - 2 - 60);
    frames(3);
    expectBlueAt(104, 100, "no slower");
    EXPECT_EQ(rounds::matchStats.metersDug[1], 4);
}

TEST_F(SteeringTest, RockAndBaseWallsStopTheTankWithARattle) {
    for (world::TerrainColor solid : {rock, baseWall}) {
        SetUp();
        pocket(solid);
        hold(blueRight);
        frames(5);
        expectBlueAt(100, 100, "blocked");
        EXPECT_EQ(state.energy[1], 11400 - 10);
        // The rattle alternates 40 and 45, so the sum is 85 whichever of the two comes first.
        EXPECT_EQ(slotAhead(2) + slotAhead(3), 40 + 45);  // queued again in the last frame
    }
}

TEST_F(SteeringTest, DiggingIntoAPocketOfDirtInRockEndsBlocked) {
    pocket(rock);
    fill(104, 98, 104, 102, dirt);  // one column of dirt, rock behind it
    hold(blueRight);
    // Turn, then dig. The swath's front line for centre 101 is exactly this column, so the dirt is
    // gone while the tank still stands at 100 and owes one frame of waiting.
    frames(2);
    EXPECT_EQ(count(104, 98, 104, 102, dirt), 0);
    EXPECT_EQ(state.digDelay[1], 1);
    frames(2);
    expectBlueAt(101, 100, "waited and moved");
    const size_t before = backend->tones().size();
    frames(2);
    expectBlueAt(101, 100, "blocked by the rock behind");
    // The second tone, because Blocked leaves the next slot alone and starts at +2.
    EXPECT_EQ(backend->tones()[before + 1].hz, 40);  // the rattle
    EXPECT_EQ(rounds::matchStats.metersDug[1], 1);
}

TEST_F(SteeringTest, AWaitOwedFromADigIsServedAtTheNextStepIntoOpenGround) {
    pocket(rock);
    fill(104, 97, 140, 103, empty);
    fill(104, 98, 104, 102, dirt);
    hold(blueRight);
    frames(2);  // turn, dig
    // Letting go does not pay off the wait: neither this idle frame nor the turning frame after it
    // counts, so the new press needs three frames for its first pixel.
    releaseAll();
    frame();
    hold(blueRight);
    frame();
    expectBlueAt(100, 100, "the first frame of the press turns only");
    frame();
    expectBlueAt(100, 100, "the wait is served");
    frame();
    expectBlueAt(101, 100, "moves");
}

TEST_F(SteeringTest, SwathsDigTheFrontEdgeOfTheNewSquare) {
    using Pixel = std::pair<int, int>;
    // Rebuilds the 15 pixels dug for one key bit: 1 up, 2 right, 4 down, 8 left. The lines lie 3,
    // 2 and 1 pixels from the centre and are 5, 7 and 3 pixels long.
    const auto swath = [](int bit, int x, int y) {
        std::set<Pixel> pixels;
        const int lengths[] = {2, 3, 1};  // half lengths of the lines at depth 3, 2, 1
        for (int depth = 3; depth >= 1; depth--) {
            const int half = lengths[3 - depth];
            for (int i = -half; i <= half; i++) {
                switch (bit) {
                    case 1:
                        pixels.insert({x + i, y - depth});
                        break;
                    case 4:
                        pixels.insert({x + i, y + depth});
                        break;
                    case 2:
                        pixels.insert({x + depth, y + i});
                        break;
                    case 8:
                        pixels.insert({x - depth, y + i});
                        break;
                }
            }
        }
        return pixels;
    };
    for (int16_t keyBits : {1, 2, 4, 8, 3, 6, 12, 9}) {
        fill(80, 80, 120, 120, dirt);
        world::worldSet(100, 97, rock);  // rock inside a swath stays
        play::digSwath(100, 100, keyBits);
        std::set<Pixel> expected;
        for (int bit : {1, 4, 2, 8}) {
            if (keyBits & bit) {
                // On a diagonal the two swaths overlap, and the set keeps shared pixels once. For
                // bits 3, (103, 98) belongs to both, and 15 + 15 - 4 leaves 26 pixels.
                expected.merge(swath(bit, 100, 100));
            }
        }
        // Lies in the upward swath only; for key bits without 1 this removes nothing.
        expected.erase({100, 97});
        std::set<Pixel> dug;
        for (int y = 80; y <= 120; y++) {
            for (int x = 80; x <= 120; x++) {
                if (at(x, y) == empty) {
                    dug.insert({x, y});
                }
            }
        }
        EXPECT_EQ(dug, expected) << keyBits;
        EXPECT_EQ(at(100, 97), rock);
    }
}

}  // namespace
