#include "platform/headless/headless_backend.h"

#include <algorithm>

namespace platform::headless {

void HeadlessBackend::schedule(uint64_t at, std::function<void(pc::Pc&)> action) {
    events_.emplace(std::make_pair(at, sequence_++), std::move(action));
}

void HeadlessBackend::scheduleBytes(uint64_t at, std::vector<uint8_t> bytes) {
    schedule(at, [this, bytes = std::move(bytes)](pc::Pc& pc) {
        sendPersonBytes(pc, bytes);
        inputArrived_ = true;
    });
}

void HeadlessBackend::schedulePad(uint64_t at, PadInput input) {
    schedule(at, [this, input](pc::Pc& pc) {
        sendPersonBytes(pc, pads_.setMode(padModeOf(pc)));
        sendPersonBytes(pc, pads_.apply(input));
    });
}

void HeadlessBackend::sendPersonBytes(pc::Pc& pc, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : persons_.filter(bytes, padModeOf(pc))) {
        pc.keyboardController().receive(byte);
    }
    inputArrived_ = inputArrived_ || !bytes.empty();
}

HeadlessBackend::Events::iterator HeadlessBackend::nextEvent() {
    while (feed_ && (!fedUpTo_ || *fedUpTo_ <= clock_) && events_.size() < feedChunk) {
        const std::optional<uint64_t> at = feed_();
        if (!at) {
            feed_ = nullptr;
            break;
        }
        fedUpTo_ = *at;
    }
    return events_.begin();
}

void HeadlessBackend::stopAt(uint64_t at) {
    // Last of everything at its time, also of what the feed brings later.
    events_.emplace(std::make_pair(at, UINT64_MAX), [this](pc::Pc&) { endReached_ = true; });
}

void HeadlessBackend::checkStop() {
    if (stopCause_ != StopCause::none) {
        return;  // stopped once already; the exit report may still pump
    }
    // Keys that arrive together with the end still get one poll to be read.
    const bool ended = endReached_ && !inputArrived_;
    if (ended || clock_ > timeLimit_) {
        stopCause_ = ended ? StopCause::scriptEnded : StopCause::timeLimit;
        throw pc::ProgramStop{pc::ProgramStop::Cause::scriptEnded};
    }
}

bool HeadlessBackend::runDue(pc::Pc& pc) {
    inputArrived_ = false;
    // A match may have begun or ended since the last look: the pads' held keys follow.
    sendPersonBytes(pc, pads_.setMode(padModeOf(pc)));
    for (auto next = nextEvent(); next != events_.end() && next->first.first <= clock_;
         next = nextEvent()) {
        auto action = std::move(next->second);
        events_.erase(next);
        action(pc);
    }
    inputArrived_ = pollInputSources(pc) || inputArrived_;
    if (pc.keyboardController().hasPendingByte()) {
        pc.deliverKeyboardInterrupts();
    }
    return inputArrived_;
}

void HeadlessBackend::pump(pc::Pc& pc, pc::PumpReason reason) {
    if (reason != pc::PumpReason::other) {
        clock_ += 1000;
    }
    runDue(pc);
    checkStop();
}

void HeadlessBackend::waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) {
    for (auto next = nextEvent(); next != events_.end() && next->first.first <= deadline;
         next = nextEvent()) {
        clock_ = std::max(clock_, next->first.first);
        const bool input = runDue(pc);
        checkStop();
        if (input && wakeOnInput) {
            return;
        }
    }
    clock_ = std::max(clock_, deadline);
    runDue(pc);
    checkStop();
}

void HeadlessBackend::waitForInput(pc::Pc& pc) {
    for (auto next = nextEvent(); next != events_.end(); next = nextEvent()) {
        clock_ = std::max(clock_, next->first.first);
        const bool input = runDue(pc);
        checkStop();
        if (input) {
            return;
        }
    }
    if (stopCause_ == StopCause::none) {
        stopCause_ = StopCause::waitingForKey;
    }
    throw pc::ProgramStop{pc::ProgramStop::Cause::scriptEnded};
}

void HeadlessBackend::speaker(uint16_t hz) {
    // Three changes a frame; the cap keeps a runner left going for days from growing without
    // bound, far beyond what any test looks at.
    if (tones_.size() < maxRecordedTones) {
        tones_.push_back({clock_, hz});
    }
}

}  // namespace platform::headless
