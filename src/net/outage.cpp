#include "net/outage.h"

#include <algorithm>
#include <chrono>

namespace net {

uint64_t steadyMilliseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::string outageNotice(uint64_t silentMilliseconds) {
    if (silentMilliseconds < silenceNoticeMilliseconds) {
        return {};
    }
    return "Waiting for the other player... " + std::to_string(silentMilliseconds / 1000) + " s";
}

uint64_t ListeningClock::look() {
    const uint64_t real = steadyMilliseconds();
    if (lastLook_ != 0) {
        listened_ += std::min(real - lastLook_, maxGapMilliseconds);
    }
    lastLook_ = real;
    return listened_;
}

}  // namespace net
