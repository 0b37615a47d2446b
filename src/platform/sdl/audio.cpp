#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/clock.h"
#include "platform/sdl/quiet_stderr.h"

namespace platform::sdl {

namespace {

constexpr int standardRate = 48000;
// The synth draws tones up to a quarter of its rate, and the speaker's high tones reach 5 kHz.
constexpr int lowestOwnRate = 22050;
// SDL asks PulseAudio for a buffer of one callback and the server then asks for data four times
// per buffer, well over a hundred wake-ups a second for server and game alike. A buffer of 40 ms
// asks every 10 ms instead and keeps a change within about 50 ms of its sound.
constexpr const char* pulseLatencyMillis = "40";
constexpr uint64_t sleepAfterMicros = 2'000'000;

// The default device's own rate where SDL can tell it: a sound server then mixes our stream in
// without resampling it, which costs it more than all the rest.
int preferredRate() {
#if SDL_VERSION_ATLEAST(2, 24, 0)
    SDL_AudioSpec device{};
    if (SDL_GetDefaultAudioInfo(nullptr, &device, 0) == 0) {
        return streamRate(device.freq);
    }
#endif
    return standardRate;
}

// Short callbacks: a change waits up to one before it is rendered, on top of the device's own
// buffer. Yet no shorter than PulseAudio's requests (a quarter of its buffer, 20 ms at most):
// shorter ones would come in bursts, at an uneven pace. A power of two, as devices like it.
uint16_t callbackSamples(int rate) {
    const char* buffer = std::getenv("PULSE_LATENCY_MSEC");
    const double request = buffer != nullptr ? std::atof(buffer) / 4000 : 0;
    const double seconds = std::clamp(request, 0.010, 0.020);
    uint16_t samples = 64;
    while (samples < rate * seconds) {
        samples = static_cast<uint16_t>(samples * 2);
    }
    return samples;
}

}  // namespace

// A slow device takes the standard rate and SDL converts: its own rate would not draw the high
// tones, and lowering them would change the sound.
int streamRate(int deviceRate) {
    return deviceRate >= lowestOwnRate && deviceRate <= 192000 ? deviceRate : standardRate;
}

Audio::Audio() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || *driver == 0) {
        pulse_ = PulseOutput::connect();
        if (pulse_) {
            available_ = true;
            return;
        }
    }
    setenv("PULSE_LATENCY_MSEC", pulseLatencyMillis, 0);  // a user's own choice stays
    int status = 0;
    {
        QuietStderr quiet;
        status = SDL_InitSubSystem(SDL_INIT_AUDIO);
    }
    if (status != 0) {
        std::fprintf(stderr, "zirkovad: no sound: %s\n", SDL_GetError());
        return;
    }
    if (!openDevice()) {
        std::fprintf(stderr, "zirkovad: no sound: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    available_ = true;
    // Only a match makes sound, and a device that is merely paused still keeps the sound server
    // busy: idle() closes it soon.
    lastChange_ = monotonicMicros();
}

Audio::~Audio() {
    close();
}

bool Audio::openDevice() {
    finishClosing();  // the callback's state is ours again
    SDL_AudioSpec want{};
    want.freq = preferredRate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = callbackSamples(want.freq);
    want.callback = &Audio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes, so the stream is always mono floats.
    {
        QuietStderr quiet;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    if (device_ == 0) {
        return false;
    }
    // One buffer ahead, plus room for the callback's timing jitter.
    blockSamples_ = have.samples;
    latency_ = have.samples + have.freq * 0.005;
    stream_.restart(have.freq);
    playing_ = false;  // devices open paused
    return true;
}

void Audio::closeDevice() {
    if (device_ == 0) {
        return;
    }
    // Closing waits for the device's next period, up to a buffer's length: too long to hold up
    // the game, which may be about to show a frame.
    finishClosing();
    closing_ = std::thread(SDL_CloseAudioDevice, device_);
    device_ = 0;
}

void Audio::finishClosing() {
    if (closing_.joinable()) {
        closing_.join();  // the closed device's callback has then returned for good
    }
}

void Audio::close() {
    if (pulse_) {
        pulse_.reset();
        available_ = false;
        return;
    }
    closeDevice();
    finishClosing();
    if (available_) {
        available_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void Audio::speaker(uint64_t now, uint16_t hz) {
    if (!available_) {
        return;
    }
    if (pulse_) {
        pulse_->speaker(schedule_.place(now), hz);
        return;
    }
    lastChange_ = now;
    silent_ = hz == 0;
    if (device_ == 0) {
        if (silent_) {
            return;  // silence stays silence
        }
        if (!openDevice()) {
            return;  // the device went away meanwhile: silent from here on, as without one
        }
        // Opening took a while: the tone starts once the device is there, whole.
        now = std::max(now, monotonicMicros());
    }
    if (!silent_ && !playing_) {
        SDL_PauseAudioDevice(device_, 0);
        playing_ = true;
    }
    stream_.push(StampedTone{schedule_.place(now), hz});  // full only if the callback stalled
}

void Audio::setVolume(float gain) {
    stream_.setVolume(gain);
    if (pulse_) {
        pulse_->setVolume(stream_.volume());
    }
}

void Audio::idle(uint64_t now) {
    if (pulse_) {
        pulse_->idle(now);
        return;
    }
    if (device_ != 0 && silent_ && now - lastChange_ > sleepAfterMicros && !stream_.waiting()) {
        closeDevice();
    }
}

void Audio::callback(void* self, Uint8* stream, int length) {
    static_cast<Audio*>(self)->fill(reinterpret_cast<float*>(stream),
                                    length / static_cast<int>(sizeof(float)));
}

void Audio::fill(float* out, int count) {
    stream_.render(out, count, monotonicMicros(), latency_);
}

}  // namespace platform::sdl
