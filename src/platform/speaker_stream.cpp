/*
 * Turns tone changes stamped in microseconds into blocks of samples. Each render drains the ring
 * into pending_, picks the changes due in this block and hands them to the synth. A restart must
 * come before the first render, since it makes the synth. The game side and the output side meet
 * only in the ring and the atomic volume.
 */
#include "platform/speaker_stream.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int maxChangesPerBlock = 64;

}  // namespace

void SpeakerStream::setVolume(float gain) {
    volume_.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

void SpeakerStream::restart(int rate) {
    if (!synth_ || rate != rate_) {
        rate_ = rate;
        synth_ = std::make_unique<ToneSynth>(rate);
        // Set without a glide: a new synth starts at full gain and would be heard fading down.
        synth_->setGain(volume(), false);
    }
    position_ = 0;
    anchored_ = false;
    pending_ = PendingTones{};
}

void SpeakerStream::takeHandedOver() {
    while (const StampedTone* tone = ring_.peek()) {
        if (!pending_.add(*tone)) {
            break;  // the rest waits in the ring
        }
        ring_.pop();
    }
}

void SpeakerStream::render(float* out, int count, uint64_t clockMicros, double delaySamples) {
    // Map the clock onto the stream: follow the output's pace slowly, jump after a stall.
    const double clock = static_cast<double>(clockMicros) * rate_ / 1e6;
    const double observed = static_cast<double>(position_) - clock;
    if (!anchored_ || blockClock_ == BlockClock::exact ||
        std::abs(observed - offset_) > rate_ * 0.1) {
        offset_ = observed;
        anchored_ = true;
    } else {
        offset_ += (observed - offset_) * 0.05;
    }
    takeHandedOver();
    ToneSynth::Change changes[maxChangesPerBlock];
    int n = 0;
    while (n < maxChangesPerBlock && !pending_.empty()) {
        const StampedTone& tone = pending_.front();
        // Just anchored at 48000 Hz, a change stamped 2000 microseconds before the clock with a
        // delay of 480 lands at -96 + 480 = 384.
        const double at = static_cast<double>(tone.at) * rate_ / 1e6 + offset_ + delaySamples -
                          static_cast<double>(position_);
        if (at >= count) {
            break;  // a later block's
        }
        // A late change moves up to the block's start or its predecessor's place, as the synth
        // needs them in order.
        const double earliest = n > 0 ? changes[n - 1].at : 0.0;
        changes[n] = ToneSynth::Change{std::max(at, earliest), tone.hz};
        n++;
        pending_.pop();
    }
    synth_->setGain(volume());
    synth_->render(out, count, changes, n);
    position_ += count;
}

}  // namespace platform
