#include "platform/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Pole of the DC-blocking high-pass: a corner near 20 Hz at 48 kHz.
constexpr float highPassPole = 0.9975f;
// A whole change of volume takes this long.
constexpr double gainGlideSeconds = 0.02;
// Below this the high-pass's decay has long been inaudible; left alone it would end in a
// denormal that never reaches zero and slows every sample after it.
constexpr float flushBelow = 1e-20f;

}  // namespace

ToneSynth::ToneSynth(int sampleRate, float amplitude)
    : rate_(sampleRate),
      amplitude_(amplitude),
      gainStep_(static_cast<float>(1.0 / (gainGlideSeconds * sampleRate))) {}

void ToneSynth::setGain(float gain, bool glide) {
    targetGain_ = std::clamp(gain, 0.0f, 1.0f);
    if (!glide) {
        gain_ = targetGain_;
    }
}

// An edge of `height` at `when` (0..1 after the current sample): the two-sample polynomial
// band-limited step, its first half on this sample and the rest on the next.
void ToneSynth::step(double when, float height, float& now) {
    const float t = static_cast<float>(when);
    now += height * (1 - t) * (1 - t) / 2;
    carry_ -= height * t * t / 2;
    level_ += height;
}

void ToneSynth::apply(uint16_t hz, double when, float& now) {
    if (hz == 0) {
        if (on_) {
            step(when, -level_, now);
        }
        on_ = false;
        increment_ = 0;
        return;
    }
    // Above a quarter of the rate the wave cannot be drawn; nobody hears the speaker there.
    const double limited = std::min<double>(hz, rate_ / 4);
    increment_ = limited / rate_;
    if (!on_) {
        on_ = true;
        phase_ = 0;
        step(when, amplitude_ - level_, now);
    }
}

void ToneSynth::render(float* out, int count, const Change* changes, int changeCount) {
    int next = 0;
    for (int i = 0; i < count; i++) {
        float now = level_ + carry_;
        carry_ = 0;
        // Walk the interval from this sample to the next, edge by edge and change by change.
        double t = 0;
        for (;;) {
            const double change = next < changeCount ? std::max(changes[next].at - i, t)
                                                     : 2.0;  // none in this interval
            double edge = 2.0;
            if (on_) {
                const double target = phase_ < 0.5 ? 0.5 : 1.0;
                edge = t + (target - phase_) / increment_;
            }
            if (change < 1.0 && change <= edge) {
                phase_ += (change - t) * increment_;
                t = change;
                apply(changes[next].hz, t, now);
                next++;
            } else if (edge <= 1.0) {
                const double target = phase_ < 0.5 ? 0.5 : 1.0;
                phase_ = target >= 1.0 ? 0.0 : target;
                t = edge;
                step(t, phase_ == 0.0 ? 2 * amplitude_ : -2 * amplitude_, now);
            } else {
                phase_ += (1.0 - t) * increment_;
                break;
            }
        }
        float filtered = now - highPassIn_ + highPassPole * highPassOut_;
        if (std::abs(filtered) < flushBelow) {
            filtered = 0;
        }
        highPassIn_ = now;
        highPassOut_ = filtered;
        if (gain_ != targetGain_) {
            gain_ = gain_ < targetGain_ ? std::min(gain_ + gainStep_, targetGain_)
                                        : std::max(gain_ - gainStep_, targetGain_);
        }
        out[i] = filtered * gain_;
    }
    // Changes past the block's end (callers pass none) take effect at once, unsmoothed.
    for (; next < changeCount; next++) {
        float ignored = 0;
        apply(changes[next].hz, 0, ignored);
    }
}

}  // namespace platform
