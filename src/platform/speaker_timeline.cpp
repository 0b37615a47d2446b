/*
 * Spaces a frame's changes by slots, then queues them in a circular buffer whose stamps strictly
 * rise.
 */
#include "platform/speaker_timeline.h"

#include <algorithm>

namespace platform {

uint64_t ToneSchedule::place(uint64_t now) {
    const double at = static_cast<double>(now);
    double placed = at;
    if (inFrame_) {
        // Five changes made at once land 0, 1, 2, 3 and 3 slots later; add lets the last of equal
        // stamps win.
        placed = std::min(std::max(at, last_ + slotMicros), at + maxLagMicros);
    }
    inFrame_ = true;
    last_ = placed;
    return static_cast<uint64_t>(placed);
}

bool PendingTones::add(const StampedTone& tone) {
    while (count_ > 0 && items_[(head_ + count_ - 1) % capacity].at >= tone.at) {
        count_--;
    }
    if (count_ == capacity) {
        return false;
    }
    items_[(head_ + count_) % capacity] = tone;
    count_++;
    return true;
}

void PendingTones::pop() {
    head_ = (head_ + 1) % capacity;
    count_--;
}

}  // namespace platform
