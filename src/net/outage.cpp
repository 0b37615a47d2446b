/*
 * Words the notice about a silent peer and counts time in capped steps between looks.
 */
#include "net/outage.h"

#include <algorithm>

#include "net/transport.h"

namespace net {

std::string outageNotice(uint64_t silentMilliseconds) {
    if (silentMilliseconds < silenceNoticeMilliseconds) {
        return {};
    }
    return "Waiting for the other player... " + std::to_string(silentMilliseconds / 1000) + " s";
}

uint64_t ListeningClock::look() {
    const uint64_t real = steadyMilliseconds();
    if (lastLook_ != 0) {
        // Looks at 1000, 1200 and 5200 ms return 0, 200 and 700: the last gap of 4000 counts as
        // 500.
        listened_ += std::min(real - lastLook_, maxGapMilliseconds);
    }
    lastLook_ = real;
    return listened_;
}

}  // namespace net
