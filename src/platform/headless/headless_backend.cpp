#include "platform/headless/headless_backend.h"

namespace platform::headless {

void HeadlessBackend::schedule(uint64_t at, std::function<void(Pc&)> action) {
    events_.emplace(std::make_pair(at, sequence_++), std::move(action));
}

void HeadlessBackend::scheduleBytes(uint64_t at, std::vector<uint8_t> bytes) {
    schedule(at, [this, bytes = std::move(bytes)](Pc& pc) {
        for (uint8_t byte : bytes) {
            pc.keyboardController().receive(byte);
        }
        inputArrived_ = true;
    });
}

uint64_t HeadlessBackend::lastEventTime() const {
    return events_.empty() ? clock_ : events_.rbegin()->first.first;
}

bool HeadlessBackend::runDue(Pc& pc) {
    inputArrived_ = false;
    while (!events_.empty() && events_.begin()->first.first <= clock_) {
        auto action = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        action(pc);
    }
    if (pc.keyboardController().hasPendingByte()) {
        pc.deliverKeyboardInterrupts();
    }
    return inputArrived_;
}

void HeadlessBackend::pump(Pc& pc, PumpReason reason) {
    if (reason != PumpReason::other) {
        clock_ += 1000;
    }
    runDue(pc);
}

void HeadlessBackend::waitUntil(Pc& pc, uint64_t deadline, bool wakeOnInput) {
    while (!events_.empty() && events_.begin()->first.first <= deadline) {
        clock_ = std::max(clock_, events_.begin()->first.first);
        if (runDue(pc) && wakeOnInput) {
            return;
        }
    }
    clock_ = std::max(clock_, deadline);
    runDue(pc);
}

void HeadlessBackend::waitForInput(Pc& pc) {
    while (!events_.empty()) {
        clock_ = std::max(clock_, events_.begin()->first.first);
        if (runDue(pc)) {
            return;
        }
    }
    throw ProgramStop{ProgramStop::Cause::scriptEnded};
}

void HeadlessBackend::speaker(uint16_t hz) {
    tones_.push_back({clock_, hz});
}

}  // namespace platform::headless
