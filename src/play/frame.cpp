#include "keyboard/key_state.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "play/match.h"
#include "play/reserves.h"
#include "play/steering.h"
#include "rounds/tank_images.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"
#include "weapons/cannon.h"
#include "weapons/debris.h"
#include "weapons/sound.h"

namespace play {

namespace {

bool held(uint8_t scanCode) {
    return keyboard::keyDown[scanCode] != 0;
}

void playerTurn(rounds::RoundState& state, int p) {
    state.player = static_cast<int16_t>(p);
    state.energy[p] = static_cast<int16_t>(state.energy[p] - 2);
    if (state.shield[p] > 0 && state.energy[p] > 0) {
        steerTank(state, p);
        serviceAtBases(state, p);
    } else {
        weapons::destroyTank(state, p, state.tankX[p], state.tankY[p]);
    }
}

void drawViewOf(const rounds::RoundState& state, int p, bool withStatic) {
    screen::drawView(static_cast<int16_t>(state.tankX[p] / 2 - 19),
                     static_cast<int16_t>(state.tankY[p] - 38), screen::viewCellOffset[p],
                     withStatic);
}

}  // namespace

// Tanks stand in the World only from their drawing after the turns to their erasing after the
// views: shots and views see them, steering does not.
void runFrame(rounds::RoundState& state) {
    if (held(keyboard::escKey)) {
        state.roundOver = true;  // the frame still runs to its end
        state.matchOver = true;
    }
    if (held(keyboard::soundOnKey)) {
        state.soundOn = true;
    }
    if (held(keyboard::soundOffKey)) {
        state.soundOn = false;
        pc::pc().speakerOff();
    }

    for (int p = 1; p <= 2; p++) {
        if (!rounds::matchStats.alive[p]) {
            continue;
        }
        playerTurn(state, p);
        if (p == 1) {
            weapons::advanceSound(state);
        }
    }

    clampReserves(state);
    for (int p = 1; p <= 2; p++) {
        if (rounds::matchStats.alive[p]) {
            rounds::drawTank(state.tankX[p], state.tankY[p], p, state.tankDir[p]);
        }
    }

    weapons::moveShots(state);
    weapons::drawShots(state);

    for (int p = 1; p <= 2; p++) {
        weapons::advanceSound(state);
        updateViewStatic(state, p);
        drawViewOf(state, p, state.viewStatic);
    }

    for (int p = 1; p <= 2; p++) {
        rounds::drawTank(state.tankX[p], state.tankY[p], p + 2, state.tankDir[p]);
    }
    weapons::eraseShots(state);

    if (state.roundEndCountdown > 0) {
        state.roundEndCountdown--;
    }
    if (state.roundEndCountdown == 0) {
        state.roundOver = true;
    }

    weapons::updateBursts(state);

    for (int p = 1; p <= 2; p++) {
        if (state.shield[p] / 256 != state.shieldShown[p] / 256 && state.shield[p] > 0) {
            screen::updateMeter(state, p, 2);
        }
    }
    screen::stepEnergyMeters(state);
}

// A frame that took longer than a tick finds the count already moved on and goes on at once.
void waitForNextTick(rounds::RoundState& state) {
    uint16_t tick = pc::pc().readTickCount();
    while (tick == state.lastTick) {
        tick = pc::pc().readTickCount();  // sleeps until the next tick is due
    }
    state.lastTick = tick;
}

// The marker moves on every frame, drawn or not, leaving black on blue where it has passed.
void stepFrameMarker(rounds::RoundState& state) {
    uint8_t* video = pc::pc().videoMemory();
    if (held(keyboard::markerKey)) {
        video[state.markerPos + 1] = 0x10;
    }
    state.markerPos = static_cast<int16_t>(state.markerPos + 2);
    if (state.markerPos >= 320) {
        state.markerPos = 160;
    }
    if (held(keyboard::markerKey)) {
        video[state.markerPos + 1] = 0xFF;
    }
}

// The last views 20 times without pacing: a destroyed player's view flickers with static while
// the survivor's stands still. Then the round's score.
void endRound(rounds::RoundState& state) {
    pc::pc().speakerOff();
    for (int p = 1; p <= 2; p++) {
        if (rounds::matchStats.alive[p]) {
            rounds::drawTank(state.tankX[p], state.tankY[p], p, state.tankDir[p]);
        }
    }
    for (int i = 0; i < 20; i++) {
        for (int p = 1; p <= 2; p++) {
            drawViewOf(state, p, !rounds::matchStats.alive[p]);
        }
    }
    screen::leaveLowRes();
    pc::console().textBackground(0);
    pc::console().clearScreen();

    for (int p = 1; p <= 2; p++) {
        rounds::drawTank(state.tankX[p], state.tankY[p], p + 2, state.tankDir[p]);
    }
    weapons::eraseShots(state);
    for (int i = 0; i < 20; i++) {
        weapons::updateBursts(state);  // debris still flying finishes its flight
    }

    rounds::matchStats.roundNumber++;
    if (!rounds::matchStats.alive[1]) {
        rounds::matchStats.wins[2]++;
    }
    if (!rounds::matchStats.alive[2]) {
        rounds::matchStats.wins[1]++;
    }
    if (rounds::matchStats.wins[1] >= 3 || rounds::matchStats.wins[2] >= 3) {
        state.matchOver = true;
    }
}

}  // namespace play
