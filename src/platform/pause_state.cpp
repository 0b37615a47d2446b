/*
 * Keeps the cause of a pause, and a clock that stands still while stopped. Each change of cause
 * runs through change(), which tells the listener only of local changes that turn the pause on or
 * off. The two classes do not call each other, so whoever uses them has to stop and start the
 * clock.
 */
#include "platform/pause_state.h"

namespace platform {

void PauseState::change(Cause cause, bool local) {
    const bool was = paused();
    cause_ = cause;
    if (local && listener_ && was != paused()) {
        listener_(paused());
    }
}

void PauseState::playerToggle() {
    // Ends a pause of any cause, a remote one too.
    change(paused() ? Cause::none : Cause::player, true);
}

void PauseState::focusLost() {
    // A pause already on keeps its cause; otherwise any key could end the player's own pause.
    if (pauseOnFocusLoss_ && !paused()) {
        change(Cause::focusLost, true);
    }
}

void PauseState::keyPressed() {
    if (cause_ == Cause::focusLost) {
        change(Cause::none, true);
    }
}

void PauseState::set(bool paused) {
    change(paused ? Cause::remote : Cause::none, false);
}

std::string PauseState::notice() const {
    const std::string goOn = ": press Pause or P to go on";
    if (!ourTank_.empty() && cause_ == Cause::player) {
        return "Paused by you (" + ourTank_ + ")" + goOn;
    }
    if (!theirTank_.empty() && cause_ == Cause::remote) {
        return "Paused by the other player (" + theirTank_ + ")" + goOn;
    }
    switch (cause_) {
        case PauseState::Cause::none:
            return {};
        case PauseState::Cause::focusLost:
            return "Paused: press a key to go on";
        case PauseState::Cause::player:
            return "Paused" + goOn;
        case PauseState::Cause::remote:
            return "Paused";
    }
    return {};
}

void PcClock::stop(uint64_t real) {
    // A second stop keeps the first moment.
    if (!stopped_) {
        stopped_ = true;
        stoppedAt_ = real;
    }
}

void PcClock::start(uint64_t real) {
    if (stopped_) {
        stopped_ = false;
        // Stopped at 1000 and started at 1500, 500 are lost, so a real 1600 reads as 1100.
        lost_ += real - stoppedAt_;
    }
}

void toggleHelp(PauseState& pause, bool& helpShown) {
    if (helpShown && pause.paused()) {
        helpShown = false;
        if (pause.cause() == PauseState::Cause::player) {
            pause.playerToggle();
        }
        return;
    }
    helpShown = true;
    if (pause.cause() == PauseState::Cause::focusLost) {
        pause.keyPressed();  // from now on the help's pause, ended as the help is
    }
    if (!pause.paused()) {
        pause.playerToggle();
    }
}

}  // namespace platform
