#include "weapons/cannon.h"

#include <cstdlib>

#include "rounds/tank_images.h"
#include "weapons/debris.h"
#include "weapons/sound.h"
#include "world/world.h"

namespace weapons {

namespace {

constexpr int16_t shotEnergy = 60;
constexpr int16_t hitDamage = 1792;  // seven steps of the shield meter
constexpr int16_t freeSlot = -1;

int16_t distanceBetween(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return rounds::distance(static_cast<int16_t>(std::abs(x1 - x2)),
                            static_cast<int16_t>(std::abs(y1 - y2)));
}

void countUp(int16_t& counter) {
    counter = static_cast<int16_t>(counter + 1);  // wraps like the 16-bit counter it is
}

// The shot's head has met something at (x, y) after a step of (dx, dy); returns false when the
// shot ends there.
bool shotGoesOn(rounds::RoundState& state, int p, int16_t x, int16_t y, int16_t dx, int16_t dy) {
    const world::TerrainColor c = world::worldGet(x, y);
    if (c == 0 || c == 12) {
        return true;  // empty space, debris, another shot's head
    }
    // Anything close to the own tank, the tank itself included, is flown through.
    if (distanceBetween(x, y, state.tankX[p], state.tankY[p]) <= 3) {
        return true;
    }
    const int o = 3 - p;
    if (distanceBetween(x, y, state.tankX[o], state.tankY[o]) <= 3) {
        // Near the other tank counts as a hit even without touching one of its pixels.
        countUp(rounds::matchStats.shotsHit[p]);
        state.shield[o] = static_cast<int16_t>(state.shield[o] - hitDamage);
        state.meterPhase = 2;
        if (state.shield[o] > 0) {
            startBurst(state, static_cast<int16_t>(x - dx), static_cast<int16_t>(y - dy), 7, 20);
            queueSound(state, SoundEffect::TankHit);
        } else {
            destroyTank(state, o, static_cast<int16_t>(x + 2 * dx),
                        static_cast<int16_t>(y + 2 * dy));
        }
        return false;
    }
    startBurst(state, static_cast<int16_t>(x - dx), static_cast<int16_t>(y - dy), 3, 7);
    queueSound(state, SoundEffect::ShotStopped);
    return false;
}

// Writes `head` and `tail` colours for every shot in flight.
void paintShots(const rounds::RoundState& state, world::TerrainColor head,
                world::TerrainColor tail) {
    for (int p = 1; p <= 2; p++) {
        for (int s = 1; s <= rounds::shotSlots; s++) {
            const int16_t x = state.shotX[p][s];
            if (x == freeSlot) {
                continue;
            }
            const int16_t y = state.shotY[p][s];
            const rounds::Direction d = state.shotDir[p][s];
            world::worldSet(x, y, head);
            world::worldSet(static_cast<int16_t>(x - rounds::directionDx[d]),
                            static_cast<int16_t>(y - rounds::directionDy[d]), tail);
        }
    }
}

}  // namespace

void fireCannon(rounds::RoundState& state, int player) {
    if (state.fireDelay[player] > 0) {
        state.fireDelay[player]--;
        return;
    }
    // Every attempt counts, also one that finds all six slots busy.
    countUp(rounds::matchStats.shotsFired[player]);
    for (int s = 1; s <= rounds::shotSlots; s++) {
        if (state.shotX[player][s] == freeSlot) {
            queueSound(state, SoundEffect::ShotFired);
            state.shotX[player][s] = state.tankX[player];
            state.shotY[player][s] = state.tankY[player];
            state.shotDir[player][s] = state.tankDir[player];
            // Not tested first: a shot may use up the energy, and the next turn destroys the tank.
            state.energy[player] = static_cast<int16_t>(state.energy[player] - shotEnergy);
            break;
        }
    }
    state.fireDelay[player] = 1;
}

void moveShots(rounds::RoundState& state) {
    for (int p = 1; p <= 2; p++) {
        for (int s = 1; s <= rounds::shotSlots; s++) {
            if (state.shotX[p][s] == freeSlot) {
                continue;
            }
            const rounds::Direction d = state.shotDir[p][s];
            const int16_t dx = rounds::directionDx[d];
            const int16_t dy = rounds::directionDy[d];
            int16_t x = state.shotX[p][s];
            int16_t y = state.shotY[p][s];
            for (int step = 0; step < 4; step++) {
                x = static_cast<int16_t>(x + dx);
                y = static_cast<int16_t>(y + dy);
                if (!shotGoesOn(state, p, x, y, dx, dy)) {
                    x = freeSlot;
                    break;
                }
            }
            state.shotX[p][s] = x;
            state.shotY[p][s] = y;
        }
    }
}

void drawShots(const rounds::RoundState& state) {
    paintShots(state, 12, 4);
}

void eraseShots(const rounds::RoundState& state) {
    paintShots(state, 0, 0);
}

}  // namespace weapons
