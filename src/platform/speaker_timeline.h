// The speaker's timeline: tone changes stamped and spaced on the game's thread, handed to the
// audio thread, and kept there until they are rendered.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

namespace platform {

// Lays out a frame's tone changes from the frame's own start: the game makes the three queue
// steps of a frame within microseconds, and the PCs it was made for took about a slot (a third
// of a tick) between them. A frame's first change is placed at its making, so a frame that ran
// late leaves no lag to the frames after it.
class ToneSchedule {
  public:
    static constexpr double slotMicros = 1e6 / (3 * pc::ticksPerSecond);
    // No change is put more than a tick after its making: a flood of changes (more than a frame
    // makes) then piles up there, the latest winning, rather than fall ever further behind.
    static constexpr double maxLagMicros = 3 * slotMicros;

    // The game read the timer: the changes that follow belong to a new frame.
    void newFrame() { inFrame_ = false; }
    uint64_t place(uint64_t now);

  private:
    bool inFrame_ = false;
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

// The audio thread's changes still to be rendered, in order. A change placed at or before
// changes still waiting replaces them: a frame that starts while the one before still has
// steps to sound takes the speaker from it.
class PendingTones {
  public:
    static constexpr size_t capacity = 64;

    // False when full (the change is then not taken).
    bool add(const StampedTone& tone);
    bool empty() const { return count_ == 0; }
    const StampedTone& front() const { return items_[head_]; }
    void pop();

  private:
    std::array<StampedTone, capacity> items_{};
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace platform
