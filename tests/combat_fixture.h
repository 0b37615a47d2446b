// A hand-made battlefield for the combat tests: a World of rock with patches carved by the test,
// a RoundState as a fresh round has it, and frames of real play without the wait for the tick.
#pragma once

#include <cstring>

#include "keyboard/key_state.h"
#include "pc/random.h"
#include "play/match.h"
#include "play/reserves.h"
#include "play/steering.h"
#include "rounds/round_state.h"
#include "rounds/tank_images.h"
#include "support/pc_fixture.h"
#include "weapons/cannon.h"
#include "weapons/debris.h"
#include "weapons/sound.h"
#include "world/world.h"

namespace testing_support {

inline constexpr world::TerrainColor empty = 0;
inline constexpr world::TerrainColor baseWall = 1;
inline constexpr world::TerrainColor rock = 7;
inline constexpr world::TerrainColor dirt = 6;
inline constexpr world::TerrainColor darkDirt = 8;
inline constexpr world::TerrainColor debris = 12;

// Scan codes of the play keys.
inline constexpr uint8_t blueFire = 29, blueUp = 17, blueDown = 45, blueRight = 32, blueLeft = 30,
                         blueAlternateDown = 31;
inline constexpr uint8_t greenFire = 28, greenUp = 72, greenDown = 80, greenRight = 77,
                         greenLeft = 75;

class CombatFixture : public PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();  // obtained once and kept for the whole test program
        rounds::buildPlayTables();
        for (uint8_t* row : world::worldRows) {
            std::memset(row, rock * 0x11, world::worldRowBytes);
        }
        keyboard::keyDown.fill(0);
        pc::seedRandom(1234);
        rounds::matchStats = {};
        // Bases far from where the tests play, unless a test moves them.
        state.baseX = {0, 700, 900};
        state.baseY = {0, 400, 400};
        play::setUpRound(state);
        placeTank(1, 100, 100, 2);
        placeTank(2, 300, 100, 6);
    }

    void placeTank(int p, int16_t x, int16_t y, rounds::Direction dir) {
        state.tankX[p] = x;
        state.tankY[p] = y;
        state.tankDir[p] = dir;
    }

    static void fill(int x0, int y0, int x1, int y1, world::TerrainColor color) {
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                world::worldSet(static_cast<int16_t>(x), static_cast<int16_t>(y), color);
            }
        }
    }
    static world::TerrainColor at(int x, int y) {
        return world::worldGet(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    // Pixels of `color` in a rectangle.
    static int count(int x0, int y0, int x1, int y1, world::TerrainColor color) {
        int n = 0;
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                n += at(x, y) == color;
            }
        }
        return n;
    }

    static void hold(uint8_t scanCode, bool down = true) { keyboard::keyDown[scanCode] = down; }
    static void releaseAll() { keyboard::keyDown.fill(0); }

    // One frame of play without the wait for the tick.
    void frame() { play::runFrame(state); }
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            frame();
        }
    }

    // Slot k places ahead of the one being played.
    uint16_t slotAhead(int k) const { return state.soundQueue[(state.soundPos + k) % 256]; }

    rounds::RoundState state;
};

}  // namespace testing_support
