#include "net/peer_backend.h"

#include <algorithm>
#include <chrono>

namespace net {

namespace {

// The window's waits and the link's cannot be one wait, so they take turns. A wait that a key
// may end (the menu's) looks at the link often, so that the other's start is answered at once;
// the wait for the next tick of a frame looks once a frame, as keys are read at a frame's start
// anyway; longer waits often enough for the link to stay up.
constexpr uint64_t sliceMicros = 10'000;
constexpr uint64_t idleSliceMicros = 25'000;
constexpr uint64_t longSliceMicros = 100'000;

uint64_t realMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

PeerBackend::PeerBackend(pc::Backend& inner, NetGame& game, bool virtualClock, bool unpaced)
    : inner_(inner), game_(game), virtualClock_(virtualClock), unpaced_(unpaced) {
    offset_ = static_cast<int64_t>(realMicros()) - static_cast<int64_t>(inner_.now());
}

uint64_t PeerBackend::realFor(uint64_t innerMicros) const {
    return static_cast<uint64_t>(static_cast<int64_t>(innerMicros) + offset_);
}

void PeerBackend::pump(pc::Pc& pc, pc::PumpReason reason) {
    game_.service(0, NetGame::Waiting::other);
    inner_.pump(pc, reason);
}

bool PeerBackend::sleepUntilReal(uint64_t until, NetGame::Waiting waiting) {
    uint64_t now = realMicros();
    while (now < until) {
        const uint64_t left = until - now;
        if (game_.service(static_cast<uint32_t>((left + 999) / 1000), waiting)) {
            return true;
        }
        now = realMicros();
    }
    return false;
}

void PeerBackend::waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) {
    const NetGame::Waiting waiting =
        wakeOnInput ? NetGame::Waiting::menuIdle : NetGame::Waiting::other;
    if (!virtualClock_) {
        // In slices: the window's wait and the link's cannot be one wait.
        while (inner_.now() < deadline) {
            const uint64_t step = wakeOnInput ? idleSliceMicros : longSliceMicros;
            const uint64_t slice = std::min(deadline, inner_.now() + step);
            inner_.waitUntil(pc, slice, wakeOnInput);
            const bool pressed = game_.service(0, waiting);
            if (wakeOnInput && (inner_.now() < slice || pressed)) {
                return;
            }
        }
        return;
    }
    // In a match the exchange of keys keeps the two together; outside one, the pace does.
    while (unpaced_ && game_.inMatch() && inner_.now() < deadline) {
        if (game_.service(0, waiting) && wakeOnInput) {
            return;
        }
        const uint64_t before = inner_.now();
        inner_.waitUntil(pc, deadline, wakeOnInput);
        if (wakeOnInput && inner_.now() < deadline) {
            return;
        }
        // The pace takes up again from here, not an hour of play behind.
        offset_ = static_cast<int64_t>(realMicros()) - static_cast<int64_t>(inner_.now());
        if (inner_.now() == before) {
            break;  // the script has ended
        }
    }
    while (inner_.now() < deadline) {
        const uint64_t slice = std::min(deadline, inner_.now() + sliceMicros);
        const uint64_t realSlice = realFor(slice);
        if (realMicros() > realSlice) {
            offset_ = static_cast<int64_t>(realMicros()) - static_cast<int64_t>(slice);
        }
        const bool pressed = sleepUntilReal(realFor(slice), waiting);
        if (pressed && wakeOnInput) {
            return;
        }
        inner_.waitUntil(pc, slice, wakeOnInput);
        if (wakeOnInput && inner_.now() < slice) {
            return;
        }
    }
}

void PeerBackend::waitForInput(pc::Pc& pc) {
    if (virtualClock_) {
        if (game_.service(0, NetGame::Waiting::forKey)) {
            return;
        }
        inner_.waitForInput(pc);  // the script's next key; the program ends if it has none
        return;
    }
    const uint64_t slice = inner_.now() + idleSliceMicros;
    inner_.waitUntil(pc, slice, true);
    game_.service(0, NetGame::Waiting::forKey);
}

}  // namespace net
