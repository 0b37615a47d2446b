// The game side of the speaker: tone changes stamped, spaced and handed to the audio thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace platform {

// Lays each tone change no closer than one sound-queue slot (a third of a tick) after the one
// before: the game makes the three queue steps of a frame within microseconds, and the PCs it
// was made for took about that long between them.
class ToneSchedule {
  public:
    static constexpr double slotMicros = 1e6 / (3 * ticksPerSecond);
    // A backlog beyond this means changes come faster than slots for a long time; rather than
    // let the sound fall ever further behind the picture, the spacing gives way.
    static constexpr double maxLagMicros = 8 * slotMicros;

    uint64_t place(uint64_t now);

  private:
    bool any_ = false;
    double last_ = 0;
};

// One producer (the game thread), one consumer (the audio callback), no locks.
template <typename T, size_t N>
class SpscRing {
  public:
    bool push(const T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == N) {
            return false;
        }
        items_[tail % N] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    const T* peek() const {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &items_[head % N];
    }
    void pop() {
        head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

  private:
    std::array<T, N> items_{};
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
};

struct StampedTone {
    uint64_t at;  // microseconds of the monotonic clock
    uint16_t hz;
};

}  // namespace platform
