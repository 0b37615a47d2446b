#include "weapons/debris.h"

#include "pc/random.h"
#include "rounds/tank_images.h"
#include "weapons/sound.h"
#include "world/world.h"

namespace weapons {

namespace {

// A velocity in 1/32 pixel per frame, -31..31: the difference of two draws, so slow particles
// are more frequent and the cloud is densest near its centre.
int16_t randomVelocity() {
    const int16_t r1 = pc::random(32);
    const int16_t r2 = pc::random(32);
    return static_cast<int16_t>(r2 - r1);
}

// Debris flies through empty space, dirt and other debris.
bool debrisPasses(world::TerrainColor c) {
    return c == 0 || c == 6 || c == 8 || c == 12;
}

void endBurst(rounds::RoundState& state, int i) {
    state.bursts[i].active = false;
    if (i == state.burstsInUse) {
        while (state.burstsInUse > 0 && !state.bursts[state.burstsInUse].active) {
            state.burstsInUse--;
        }
    }
}

void stepBurst(rounds::DebrisBurst& burst) {
    burst.age++;
    for (int k = 1; k <= burst.count; k++) {
        if (burst.x[k] == -1) {
            continue;
        }
        burst.x[k] = static_cast<int16_t>(burst.x[k] + burst.dx[k]);
        burst.y[k] = static_cast<int16_t>(burst.y[k] + burst.dy[k]);
        const int16_t px = static_cast<int16_t>(burst.x[k] / 32);
        const int16_t py = static_cast<int16_t>(burst.y[k] / 32);
        if (debrisPasses(world::worldGet(px, py))) {
            world::worldSet(px, py, 12);
        } else {
            burst.x[k] = -1;  // stopped for good; its pixel is left as it was
        }
    }
}

}  // namespace

void startBurst(rounds::RoundState& state, int16_t x, int16_t y, int16_t lifetime, int16_t count) {
    int i = 1;
    while (i <= state.burstsInUse && state.bursts[i].active) {
        i++;
    }
    if (i > rounds::burstSlots) {
        return;  // every slot is running: the burst is dropped
    }
    if (i > state.burstsInUse) {
        state.burstsInUse = static_cast<int16_t>(i);
    }
    rounds::DebrisBurst& burst = state.bursts[i];
    burst.active = true;
    burst.count = count;
    burst.lifetime = lifetime;
    burst.age = 0;
    for (int k = 1; k <= count; k++) {
        burst.x[k] = static_cast<int16_t>(x * 32);
        burst.y[k] = static_cast<int16_t>(y * 32);
        burst.dx[k] = randomVelocity();
        burst.dy[k] = randomVelocity();
    }
}

void updateBursts(rounds::RoundState& state) {
    if (state.burstsInUse <= 0) {
        return;
    }
    // The pass covers every slot that was in use when it began, even as burstsInUse shrinks.
    const int n = state.burstsInUse;
    for (int i = 1; i <= n; i++) {
        rounds::DebrisBurst& burst = state.bursts[i];
        if (!burst.active) {
            continue;
        }
        for (int k = 1; k <= burst.count; k++) {
            if (burst.x[k] != -1) {
                world::worldSet(static_cast<int16_t>(burst.x[k] / 32),
                                static_cast<int16_t>(burst.y[k] / 32), 0);
            }
        }
        if (burst.age == burst.lifetime) {
            endBurst(state, i);
        } else {
            stepBurst(burst);
        }
    }
}

void destroyTank(rounds::RoundState& state, int player, int16_t x, int16_t y) {
    if (state.roundEndCountdown >= 0) {
        return;  // one destruction per round
    }
    rounds::drawTank(state.tankX[player], state.tankY[player], player + 2, state.tankDir[player]);
    queueSound(state, SoundEffect::TankDestroyed);
    startBurst(state, x, y, 24, 40);
    startBurst(state, x, y, 20, 40);
    startBurst(state, x, y, 16, 40);
    startBurst(state, x, y, 12, 40);
    state.roundEndCountdown = 25;
    rounds::matchStats.alive[player] = false;
}

}  // namespace weapons
