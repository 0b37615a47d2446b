#include "platform/speaker_timeline.h"

#include <algorithm>

namespace platform {

uint64_t ToneSchedule::place(uint64_t now) {
    const double at = static_cast<double>(now);
    double placed = any_ ? std::max(at, last_ + slotMicros) : at;
    placed = std::min(placed, at + maxLagMicros);
    any_ = true;
    last_ = placed;
    return static_cast<uint64_t>(placed);
}

}  // namespace platform
