// The least a plain SDL program of the game's kind costs the desktop, to hold the game's figures
// against: a 1280 x 960 window whose whole surface is drawn and presented every tick (18.2 a
// second, as the game's frames), and a square tone in one step of three frames out of four, as
// in a match, through SDL's audio with its usual settings (16-bit stereo at the device's rate,
// 1024-sample callbacks unless SAMPLES is given).
//   sdl_floor SECONDS [SAMPLES]
// The window is named "SDL floor". Not a test: it draws and plays, and says nothing.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int width = 1280, height = 960;
constexpr double tickMicros = 1e6 * 65536 / 1193182;
constexpr double slotMicros = tickMicros / 3;

std::atomic<int> toneHz{0};

struct Tone {
    int rate = 48000;
    int channels = 2;
    double phase = 0;
};

void SDLCALL fill(void* userdata, Uint8* stream, int length) {
    auto* tone = static_cast<Tone*>(userdata);
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = length / (2 * tone->channels);
    const int hz = toneHz.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; i++) {
        Sint16 v = 0;
        if (hz != 0) {
            tone->phase += static_cast<double>(hz) / tone->rate;
            tone->phase -= static_cast<int>(tone->phase);
            v = tone->phase < 0.5 ? 4000 : -4000;
        }
        for (int c = 0; c < tone->channels; c++) {
            *out++ = v;
        }
    }
}

uint64_t nowMicros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void sleepUntil(uint64_t micros) {
    timespec t{static_cast<time_t>(micros / 1'000'000),
               static_cast<long>(micros % 1'000'000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sdl_floor SECONDS [SAMPLES]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int samples = argc == 3 ? std::atoi(argv[2]) : 1024;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window surface, as the game's
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("SDL floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    Tone tone;
    SDL_AudioSpec want{}, have{};
    SDL_AudioSpec device{};
    want.freq = SDL_GetDefaultAudioInfo(nullptr, &device, 0) == 0 ? device.freq : 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(samples);
    want.callback = fill;
    want.userdata = &tone;
    SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio != 0) {
        tone.rate = have.freq;
        tone.channels = have.channels;
        SDL_PauseAudioDevice(audio, 0);
    }

    const uint64_t start = nowMicros();
    const int frames = static_cast<int>(seconds * 1e6 / tickMicros);
    for (int k = 0; k < frames; k++) {
        const uint64_t frameStart = start + static_cast<uint64_t>(k * tickMicros);
        sleepUntil(frameStart);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                k = frames;
            }
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr && SDL_LockSurface(surface) == 0) {
            // A pattern that moves every frame, so every pixel is new.
            for (int y = 0; y < surface->h; y++) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                      y * surface->pitch);
                const Uint32 shade = static_cast<Uint32>((y + k) & 0xff) * 0x010101u;
                std::fill(row, row + surface->w, shade);
            }
            SDL_UnlockSurface(surface);
            SDL_UpdateWindowSurface(window);
        }
        // The frame's three steps a slot apart: a tone in one of them, three frames in four.
        const int toneStep = k % 4;
        for (int j = 0; j < 3; j++) {
            sleepUntil(frameStart + static_cast<uint64_t>(j * slotMicros));
            toneHz.store(j == toneStep ? 440 : 0, std::memory_order_relaxed);
        }
    }
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
