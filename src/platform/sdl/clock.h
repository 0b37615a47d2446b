// The monotonic clock shared by the game thread and the audio callback.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform::sdl {

inline uint64_t monotonicMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace platform::sdl
