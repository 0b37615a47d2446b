// The speaker's sound stream: tone changes stamped on the game's clock, rendered block by block
// as an audio output asks for them. Backends only say when a block is asked for and how late
// its changes may sound; the rest is the same for every output.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/speaker_timeline.h"
#include "platform/tone_synth.h"

namespace platform {

class SpeakerStream {
  public:
    // How the output tells the time of a block: when its callback ran, which the thread's
    // scheduling makes uneven, so the stream follows that clock only slowly; or exactly (the
    // moment the block will sound), taken as it is.
    enum class BlockClock : uint8_t { callback, exact };
    explicit SpeakerStream(BlockClock clock) : blockClock_(clock) {}

    // Game side. False when the ring is full (the output stalled): the change is lost.
    bool push(const StampedTone& tone) { return ring_.push(tone); }
    // Changes handed over and not yet taken by the output.
    bool waiting() const { return ring_.peek() != nullptr; }
    // 0 (silent) to 1 (full); the output glides there within a few milliseconds.
    void setVolume(float gain);
    float volume() const { return volume_.load(std::memory_order_relaxed); }

    // Output side. A new stream at `rate`: position and clock anchor start again, and changes
    // waiting from an earlier stream are dropped.
    void restart(int rate);
    int rate() const { return rate_; }
    // The next `count` samples. `clockMicros`: the clock's time the block's first sample stands
    // for; `delaySamples`: how long after its stamp a change sounds on that reckoning.
    void render(float* out, int count, uint64_t clockMicros, double delaySamples);

  private:
    void takeHandedOver();

    const BlockClock blockClock_;
    SpscRing<StampedTone, 256> ring_;
    std::atomic<float> volume_{1.0f};

    // Output side only.
    int rate_ = 0;
    std::unique_ptr<ToneSynth> synth_;
    PendingTones pending_;
    int64_t position_ = 0;  // samples rendered so far
    bool anchored_ = false;
    double offset_ = 0;  // stream position minus clock time, in samples
};

}  // namespace platform
