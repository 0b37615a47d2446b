/*
 * Runs a match from its reset to the closing overview as two nested loops: rounds until matchOver,
 * and in each round frames until roundOver. A frame passes through the hook, runFrame, the tick
 * wait, the marker, the hook again and then the observer. Hook and observer are file-wide pointers
 * that stay set from one match to the next until they are replaced. The keyboard handler is
 * installed before the first round and removed after the last.
 */
#include "play/match.h"

#include "keyboard/key_state.h"
#include "pc/pc.h"
#include "rounds/bases.h"
#include "screen/low_res.h"
#include "screen/overview.h"
#include "screen/play_screen.h"

namespace play {

namespace {

FrameObserver frameObserver = nullptr;
void* frameObserverContext = nullptr;
FrameHook* frameHook = nullptr;

}  // namespace

void setFrameObserver(FrameObserver observer, void* context) {
    frameObserver = observer;
    frameObserverContext = context;
}

void setFrameHook(FrameHook* hook) {
    frameHook = hook;
}

void setUpRound(rounds::RoundState& state) {
    state.burstsInUse = 0;
    for (rounds::DebrisBurst& burst : state.bursts) {
        burst.active = false;
    }
    state.soundQueue.fill(0);
    state.soundPos = 0;
    state.tankDir[1] = 2;  // east
    state.tankDir[2] = 6;  // west
    for (int p = 1; p <= 2; p++) {
        state.tankX[p] = state.baseX[p];
        state.tankY[p] = state.baseY[p];
        state.digDelay[p] = -1;
        state.staticFrames[p] = 0;
        rounds::matchStats.alive[p] = true;
        state.fireDelay[p] = 0;
        for (int slot = 1; slot <= rounds::shotSlots; slot++) {
            state.shotX[p][slot] = -1;  // shotY and shotDir keep their old values
        }
        state.moving[p] = false;
        state.energy[p] = 11400;
        state.energyShown[p] = 0;
        state.shield[p] = 11400;
        // runFrame compares shield and shieldShown in steps of 256, here 44 against 0, so the
        // meter starts out as due for an update.
        state.shieldShown[p] = 0;
    }
    // Negative means that no countdown runs. runFrame counts down only above 0 and ends the round
    // at exactly 0, so a 0 here would end the round with its first frame.
    state.roundEndCountdown = -1;
}

void playMatch(rounds::RoundState& state) {
    state = rounds::RoundState{};
    rounds::placeBases(state);  // also resets the match statistics
    keyboard::installKeyboard();
    state.matchOver = false;
    state.markerPos = 160;
    state.soundOn = true;
    state.lastTick = pc::pc().readTickCount();

    do {
        state.roundOver = false;
        setUpRound(state);
        state.meterPhase = 2;
        showRoundBanner();
        screen::enterLowRes();
        rounds::drawBases(state);
        screen::drawPlayScreen();
        int frame = 0;
        do {
            const int round = rounds::matchStats.roundNumber;
            ++frame;
            if (frameHook != nullptr) {
                frameHook->beforeFrame(state, round, frame);
            }
            runFrame(state);
            waitForNextTick(state);
            stepFrameMarker(state);
            if (frameHook != nullptr) {
                frameHook->afterFrame(state, round, frame);
            }
            if (frameObserver != nullptr) {
                frameObserver(state, round, frame, frameObserverContext);
            }
        } while (!state.roundOver);
        endRound(state);
    } while (!state.matchOver);

    keyboard::removeKeyboard();
    // The BIOS never saw Shift, Ctrl or Alt let go; the lock toggles stay as they are.
    uint8_t& shift = pc::pc().shiftFlags();
    // The low four bits are the two Shift keys, Ctrl and Alt: 0x45 becomes 0x40.
    shift = static_cast<uint8_t>(shift & 0xF0);
    screen::showWorldOverview(state);
}

void playMatch() {
    rounds::RoundState state;
    playMatch(state);
}

}  // namespace play
