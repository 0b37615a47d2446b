// The PC speaker through the page's audio output: the window's speaker timeline and tone synth,
// fed block by block as the browser asks for them. Without an audio output (refused, or no key
// pressed yet) the speaker is silent and the game plays on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/speaker_stream.h"
#include "platform/speaker_timeline.h"

namespace platform::web {

class WebAudio {
  public:
    // A tone change made at `now` (microseconds of the page's clock); 0 Hz is silence.
    void speaker(uint64_t now, uint16_t hz);
    // The game read the timer: the changes after this belong to a new frame.
    void newFrame() { schedule_.newFrame(); }
    void setVolume(float gain) { stream_.setVolume(gain); }
    // Lets the audio output sleep once the speaker has long been off.
    void idle(uint64_t now);
    // The next `count` samples at `rate`, for a block that starts sounding at `blockStart`.
    const float* fill(int count, int rate, uint64_t blockStart);

  private:
    ToneSchedule schedule_;
    // The browser asks for blocks on the game's thread, and says when each will sound.
    SpeakerStream stream_{SpeakerStream::BlockClock::exact};
    bool silent_ = true;
    bool wanted_ = false;
    uint64_t lastChange_ = 0;
    uint16_t lastHz_ = 0;
    std::vector<float> block_;
};

}  // namespace platform::web
