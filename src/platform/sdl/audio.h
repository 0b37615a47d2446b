// The PC speaker on an SDL audio device. Without a device the game runs silently.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "platform/sdl/pulse_output.h"
#include "platform/speaker_stream.h"
#include "platform/speaker_timeline.h"

namespace platform::sdl {

// The rate the stream is rendered at for a device running at `deviceRate` (0: unknown).
int streamRate(int deviceRate);

class Audio {
  public:
    // Plays through the PulseAudio server where one answers and SDL_AUDIODRIVER names no
    // driver, else opens SDL's default device; without either writes one warning line and stays
    // silent.
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // A tone change made at `now` (monotonic microseconds); 0 Hz is silence.
    void speaker(uint64_t now, uint16_t hz);
    // The game read the timer: the changes after this belong to a new frame.
    void newFrame() { schedule_.newFrame(); }
    // 0 (silent) to 1 (full); takes effect within a few milliseconds, without a click.
    void setVolume(float gain);
    float volume() const { return stream_.volume(); }
    // Samples per callback of the SDL device last opened (0: none yet, or the PulseAudio output).
    int blockSamples() const { return blockSamples_; }
    // Closes the device once the speaker has long been off, so an idle game wakes nothing (a
    // paused device still keeps the sound server busy). The next tone opens it again.
    void idle(uint64_t now);
    void close();

  private:
    bool openDevice();
    // On a helper thread; openDevice() and close() wait for it.
    void closeDevice();
    void finishClosing();
    static void callback(void* self, Uint8* stream, int length);
    void fill(float* out, int count);

    bool available_ = false;              // a device could be opened at start
    std::unique_ptr<PulseOutput> pulse_;  // instead of SDL's device
    SDL_AudioDeviceID device_ = 0;
    std::thread closing_;   // closes the last device
    bool playing_ = false;  // the open device is unpaused
    bool silent_ = true;    // the last change was 0 Hz
    uint64_t lastChange_ = 0;
    ToneSchedule schedule_;
    SpeakerStream stream_{SpeakerStream::BlockClock::callback};
    int blockSamples_ = 0;
    double latency_ = 0;  // samples from a stamp to its place in the stream
};

}  // namespace platform::sdl
