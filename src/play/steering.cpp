#include "play/steering.h"

#include <cstdlib>

#include "keyboard/key_state.h"
#include "rounds/tank_images.h"
#include "weapons/cannon.h"
#include "weapons/sound.h"

namespace play {

namespace {

constexpr int16_t bitUp = 1;
constexpr int16_t bitRight = 2;
constexpr int16_t bitDown = 4;
constexpr int16_t bitLeft = 8;

// newDir for each keyBits value that can occur (at most one of up/down, one of right/left).
constexpr rounds::Direction directionOfKeys[13] = {0, 0, 2, 1, 4, 0, 3, 0, 6, 7, 0, 0, 5};

bool held(uint16_t scanCode) {
    return keyboard::keyDown[scanCode] != 0;
}

bool fireHeld(int p) {
    return held(keyboard::keyAssignment.fireKey[p]);
}

bool downHeld(int p) {
    // Blue's instructions name S for down while the assignment gives X; both steer down.
    return held(keyboard::keyAssignment.downKey[p]) ||
           (p == 1 && held(keyboard::blueAlternateDownKey));
}

void countUp(int16_t& counter) {
    counter = static_cast<int16_t>(counter + 1);  // wraps like the 16-bit counter it is
}

void spend(int16_t& energy, int16_t amount) {
    energy = static_cast<int16_t>(energy - amount);
}

void digRow(int16_t y, int16_t fromX, int16_t toX) {
    for (int16_t x = fromX; x <= toX; x++) {
        world::worldDig(x, y);
    }
}

void digColumn(int16_t x, int16_t fromY, int16_t toY) {
    for (int16_t y = fromY; y <= toY; y++) {
        world::worldDig(x, y);
    }
}

// The step: open ground moves, dirt is dug (the tank stays), solid terrain refuses.
void takeStep(rounds::RoundState& state, int p) {
    const int o = 3 - p;
    state.moveClass = footprintClass(state.newX, state.newY, state.newDir);
    if (state.moveClass > 2) {
        weapons::queueSound(state, weapons::SoundEffect::Blocked);
        return;
    }
    // Tested before any dig, and against the other tank's last position even once destroyed.
    if (rounds::distance(static_cast<int16_t>(std::abs(state.newX - state.tankX[o])),
                         static_cast<int16_t>(std::abs(state.newY - state.tankY[o]))) < 6) {
        return;
    }
    if (state.moveClass == 1) {
        weapons::queueSound(state, weapons::SoundEffect::Dig);
        digSwath(state.newX, state.newY, state.keyBits);
        spend(state.energy[p], 2);
        countUp(rounds::matchStats.metersDug[p]);
        state.digDelay[p] = 1;
        return;
    }
    if (state.digDelay[p] > 0) {
        state.digDelay[p]--;  // the frame after a dig only waits
        return;
    }
    // The fire key is read again here; holding it widens the tunnel at every step.
    if (fireHeld(p)) {
        digSwath(state.newX, state.newY, state.keyBits);
        countUp(rounds::matchStats.metersDug[p]);
    }
    state.tankX[p] = state.newX;
    state.tankY[p] = state.newY;
    state.tankDir[p] = state.newDir;
    spend(state.energy[p], 2);
    countUp(rounds::matchStats.metersTravelled[p]);
}

}  // namespace

void steerTank(rounds::RoundState& state, int player) {
    const int p = player;
    state.newX = state.tankX[p];
    state.newY = state.tankY[p];
    state.keyBits = 0;

    if (fireHeld(p)) {
        weapons::fireCannon(state, p);
    } else {
        state.fireDelay[p] = 0;
    }

    const bool up = held(keyboard::keyAssignment.upKey[p]);
    const bool down = downHeld(p);
    if (up != down) {
        state.keyBits = static_cast<int16_t>(state.keyBits + (up ? bitUp : bitDown));
        state.newY = static_cast<int16_t>(state.newY + (up ? -1 : 1));
    }
    const bool right = held(keyboard::keyAssignment.rightKey[p]);
    const bool left = held(keyboard::keyAssignment.leftKey[p]);
    if (right != left) {
        state.keyBits = static_cast<int16_t>(state.keyBits + (right ? bitRight : bitLeft));
        state.newX = static_cast<int16_t>(state.newX + (right ? 1 : -1));
    }

    state.newDir = state.tankDir[p];
    if (state.keyBits == 0) {
        state.moving[p] = false;
        return;
    }
    state.newDir = directionOfKeys[state.keyBits];

    // A refused turn leaves newDir as the candidate: a step that is taken still turns the tank.
    if (state.newDir != state.tankDir[p] &&
        footprintClass(state.tankX[p], state.tankY[p], state.newDir) <= 2) {
        state.tankDir[p] = state.newDir;
    }

    // Only a key held in the previous frame moves, so a one-frame tap just turns the tank.
    if (state.moving[p]) {
        takeStep(state, p);
    }
    state.moving[p] = true;
}

world::TerrainClass footprintClass(int16_t x, int16_t y, rounds::Direction dir) {
    // Blue's picture serves both players: every set has the same shape.
    const rounds::TankImage& image = rounds::tankImages[1][dir];
    world::TerrainClass worst = 0;
    for (int r = 0; r < 7; r++) {
        for (int c = 0; c < 7; c++) {
            if (image[r][c] == 16) {
                continue;  // a gap the picture fits through
            }
            const world::TerrainClass cls = world::terrainClassOf[world::worldGet(
                static_cast<int16_t>(x - 3 + c), static_cast<int16_t>(y - 3 + r))];
            if (cls > worst) {
                worst = cls;
            }
        }
    }
    return worst;
}

void digSwath(int16_t x, int16_t y, int16_t keyBits) {
    const auto at = [](int16_t base, int offset) { return static_cast<int16_t>(base + offset); };
    if (keyBits & bitUp) {
        digRow(at(y, -3), at(x, -2), at(x, 2));
        digRow(at(y, -2), at(x, -3), at(x, 3));
        digRow(at(y, -1), at(x, -1), at(x, 1));
    }
    if (keyBits & bitDown) {
        digRow(at(y, 3), at(x, -2), at(x, 2));
        digRow(at(y, 2), at(x, -3), at(x, 3));
        digRow(at(y, 1), at(x, -1), at(x, 1));
    }
    if (keyBits & bitRight) {
        digColumn(at(x, 3), at(y, -2), at(y, 2));
        digColumn(at(x, 2), at(y, -3), at(y, 3));
        digColumn(at(x, 1), at(y, -1), at(y, 1));
    }
    if (keyBits & bitLeft) {
        digColumn(at(x, -3), at(y, -2), at(y, 2));
        digColumn(at(x, -2), at(y, -3), at(y, 3));
        digColumn(at(x, -1), at(y, -1), at(y, 1));
    }
}

}  // namespace play
