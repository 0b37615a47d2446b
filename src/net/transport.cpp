/*
 * Reads the steady clock, which never runs backwards; only the difference between two readings
 * means anything.
 */
#include "net/transport.h"

#include <chrono>

namespace net {

uint64_t steadyMilliseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace net
