// The speaker rendered well ahead of where an output plays, for outputs that keep a long buffer
// and can overwrite the part not yet played: a tone change rewrites the samples from its place
// on, so a change sounds as soon after its stamp as the output allows, however long the buffer.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/tone_synth.h"

namespace platform {

class RewritableTones {
  public:
    explicit RewritableTones(int rate);

    // A change at stream sample `at` (fractional). It replaces the changes at or after it, as a
    // frame takes the speaker from the one before. Returns the first sample that now sounds
    // different: end() when nothing rendered changes, else the caller renders again from there
    // (render(from, end() - from)) and overwrites.
    int64_t change(double at, uint16_t hz);
    // The volume from sample `from` on, gliding (0..1); returns where to render again, as above.
    int64_t setGain(float gain, int64_t from);
    // Renders `count` samples from `from`, which is end() or a sample change()/setGain() named.
    void render(int64_t from, int count, float* out);
    int64_t end() const { return end_; }
    // The output has played up to `played`: what lies before it is never rendered again.
    void played(int64_t played);

  private:
    struct Change {
        double at;
        uint16_t hz;
    };
    struct Snapshot {
        int64_t at;
        ToneSynth synth;  // its state before sample `at`
    };
    int64_t rewindTo(double at);

    ToneSynth synth_;
    float gain_ = 1;
    int64_t end_ = 0;
    std::deque<Change> changes_;      // in order; those before the first snapshot are applied
    std::deque<Snapshot> snapshots_;  // every `snapshotEvery` samples up to end_
};

}  // namespace platform
