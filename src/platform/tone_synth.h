// The speaker's square wave, with band-limited edges and the DC taken out, so tones start, stop
// and change without clicks and high tones do not alias into whistles.
#pragma once

#include <cstdint>

namespace platform {

class ToneSynth {
  public:
    struct Change {
        double at;    // sample position within the block, 0 <= at < block length
        uint16_t hz;  // 0: speaker off
    };

    explicit ToneSynth(int sampleRate, float amplitude = 0.15f);

    // Renders `count` samples; `changes` are in order of `at`.
    void render(float* out, int count, const Change* changes, int changeCount);
    // The volume, 0..1; it glides there over a few milliseconds so that a change never clicks.
    void setGain(float gain, bool glide = true);

  private:
    void apply(uint16_t hz, double when, float& now);
    void step(double when, float height, float& now);

    double rate_;
    float amplitude_;
    double phase_ = 0;      // 0..1 through the period; the first half is high
    double increment_ = 0;  // phase per sample
    bool on_ = false;
    float level_ = 0;  // the square wave before band-limiting
    float carry_ = 0;  // the part of an edge that falls on the next sample
    float highPassIn_ = 0, highPassOut_ = 0;
    float gain_ = 1, targetGain_ = 1;
    float gainStep_;  // per sample
};

}  // namespace platform
