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
    change(paused() ? Cause::none : Cause::player, true);
}

void PauseState::focusLost() {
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
    return linkNotice_.empty() ? pauseNotice(cause_) : linkNotice_;
}

std::string pauseNotice(PauseState::Cause cause) {
    switch (cause) {
        case PauseState::Cause::none:
            return {};
        case PauseState::Cause::focusLost:
            return "Paused: press a key to go on";
        case PauseState::Cause::player:
            return "Paused: press Pause to go on";
        case PauseState::Cause::remote:
            return "Paused";
    }
    return {};
}

void PcClock::stop(uint64_t real) {
    if (!stopped_) {
        stopped_ = true;
        stoppedAt_ = real;
    }
}

void PcClock::start(uint64_t real) {
    if (stopped_) {
        stopped_ = false;
        lost_ += real - stoppedAt_;
    }
}

}  // namespace platform
