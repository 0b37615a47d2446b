#include "platform/web/web_audio.h"

#include "platform/web/browser.h"

namespace platform::web {

namespace {

constexpr uint64_t sleepAfterMicros = 2'000'000;
// A change is heard this long after it was made, so that it never falls into a block already
// being played; the browser's timers are about this uneven.
constexpr double jitterMicros = 5'000;

}  // namespace

void WebAudio::speaker(uint64_t now, uint16_t hz) {
    // The game sets the speaker every frame; only a different tone keeps the output awake.
    if (hz != lastHz_) {
        lastChange_ = now;
        lastHz_ = hz;
    }
    silent_ = hz == 0;
    if (!silent_ && !wanted_) {
        wanted_ = true;
        zw_audio_wanted(1);
    }
    if (!wanted_ || zw_audio_rate() == 0) {
        return;  // silence while the output sleeps, or no output: nothing to lay out
    }
    stream_.push(StampedTone{schedule_.place(now), hz});  // full only if the output stalled
}

void WebAudio::idle(uint64_t now) {
    if (wanted_ && silent_ && now - lastChange_ > sleepAfterMicros && !stream_.waiting()) {
        wanted_ = false;
        zw_audio_wanted(0);
    }
}

const float* WebAudio::fill(int count, int rate, uint64_t blockStart) {
    if (rate != stream_.rate()) {
        stream_.restart(rate);
    }
    block_.resize(static_cast<size_t>(count));
    // One block behind the clock: a change made while this block is asked for lands in it.
    const double delay = count + jitterMicros * rate / 1e6;
    stream_.render(block_.data(), count, blockStart, delay);
    return block_.data();
}

}  // namespace platform::web
