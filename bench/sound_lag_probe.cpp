// How long after its step each speaker tone starts, device and sound server included.
//
// Plays frames as a match does (three speaker steps per tick, a tone in one step of three frames
// out of four, and every 18 frames a frame held up by 30 ms with the next run at once after it,
// as at a round's start) and captures what comes out, stamped on arrival with the same clock:
//   sound_lag_probe SECONDS RATE file PATH      SDL's disk driver writing PATH
//   (SDL_AUDIODRIVER=disk,
//                                               SDL_DISKAUDIOFILE=PATH); the driver plays a block
//                                               in the period after it takes it
//   sound_lag_probe SECONDS RATE command CMD    CMD writes the sound as mono float32 at RATE to its
//                                               standard output (parec on a null sink's monitor)
// Prints the lateness of every tone's start against its step's place (frame start + step x slot).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/audio.h"
#include "platform/sdl/clock.h"

namespace {

using platform::ToneSchedule;
using platform::sdl::monotonicMicros;

struct Arrival {
    uint64_t micros;
    size_t samples;  // captured so far
};

struct Capture {
    std::vector<float> samples;
    std::vector<Arrival> arrivals;
    std::mutex lock;
    std::atomic<bool> stop{false};
};

// The disk driver's file as it grows.
void watchFile(const std::string& path, Capture& capture) {
    off_t seen = -1;
    while (!capture.stop) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size != seen) {
            seen = st.st_size;
            std::lock_guard<std::mutex> hold(capture.lock);
            capture.arrivals.push_back({monotonicMicros(), static_cast<size_t>(seen) / 4});
        }
        usleep(200);
    }
}

void readPipe(FILE* pipe, Capture& capture) {
    float buffer[256];
    const int fd = fileno(pipe);
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        const uint64_t now = monotonicMicros();
        std::lock_guard<std::mutex> hold(capture.lock);
        capture.samples.insert(capture.samples.end(), buffer,
                               buffer + static_cast<size_t>(got) / sizeof(float));
        capture.arrivals.push_back({now, capture.samples.size()});
    }
}

struct Step {
    double place;  // frame start + step x slot, microseconds
    uint64_t made;
    int frameOfRound;  // 0: the frame run at once after the one held up
};

// Tone starts: a sample above the silence after at least 20 ms of it.
std::vector<size_t> onsets(const std::vector<float>& s, int rate) {
    std::vector<size_t> found;
    size_t quiet = 0;
    const size_t needQuiet = static_cast<size_t>(rate / 50);
    for (size_t i = 0; i < s.size(); i++) {
        const float v = std::abs(s[i]);
        if (v < 0.02f) {
            quiet++;
        } else {
            if (quiet >= needQuiet) {
                found.push_back(i);
            }
            quiet = 0;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: sound_lag_probe SECONDS RATE file PATH | command CMD\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int rate = std::atoi(argv[2]);
    const bool fromFile = std::strcmp(argv[3], "file") == 0;
    Capture capture;
    std::thread reader;
    FILE* pipe = nullptr;
    if (fromFile) {
        reader = std::thread(watchFile, std::string(argv[4]), std::ref(capture));
    } else {
        pipe = popen(argv[4], "r");
        if (pipe == nullptr) {
            std::perror("sound_lag_probe");
            return 1;
        }
        reader = std::thread(readPipe, pipe, std::ref(capture));
        usleep(500'000);  // the recorder is connected
    }

    std::vector<Step> steps;
    int block = 0;
    {
        platform::sdl::Audio audio;
        block = audio.blockSamples();
        const double tick = 3 * ToneSchedule::slotMicros;
        const uint64_t start = monotonicMicros() + 300'000;
        const int frames = static_cast<int>(seconds * 1e6 / tick);
        int cycle = 0;
        for (int k = 0; k < frames; k++) {
            const bool held = k % 18 == 17;  // this frame runs late, the next at once after it
            const bool rushed = k % 18 == 0 && k > 0;
            uint64_t due = start + static_cast<uint64_t>(k * tick) + (held ? 30'000 : 0);
            while (!rushed && monotonicMicros() < due) {
                usleep(static_cast<useconds_t>(std::min<uint64_t>(due - monotonicMicros(), 5000)));
            }
            const uint64_t frameStart = monotonicMicros();
            audio.newFrame();
            const int toneStep = held ? -1 : cycle++ % 4;  // 3: a frame without a tone
            for (int j = 0; j < 3; j++) {
                const uint64_t made = monotonicMicros();
                audio.speaker(made, j == toneStep ? 440 : 0);
                if (j == toneStep) {
                    steps.push_back({frameStart + j * ToneSchedule::slotMicros, made, k % 18});
                }
                usleep(200);  // the rest of the frame's work between its steps
            }
        }
        usleep(300'000);
    }
    usleep(200'000);
    capture.stop = true;
    if (pipe != nullptr) {
        pclose(pipe);
    }
    reader.join();

    std::vector<float> samples = capture.samples;
    double blockMicros = 0;
    if (fromFile) {
        FILE* in = std::fopen(argv[4], "rb");
        float v = 0;
        while (in != nullptr && std::fread(&v, sizeof v, 1, in) == 1) {
            samples.push_back(v);
        }
        if (in != nullptr) {
            std::fclose(in);
        }
        blockMicros = block * 1e6 / rate;
    }
    // A sample's time: when the capture first held it, less the samples after it at the rate,
    // plus for the disk driver the period in which it plays the block it took.
    const auto timeOf = [&](size_t i) {
        const auto it =
            std::upper_bound(capture.arrivals.begin(), capture.arrivals.end(), i,
                             [](size_t index, const Arrival& a) { return index < a.samples; });
        if (it == capture.arrivals.end()) {
            return -1.0;
        }
        return static_cast<double>(it->micros) - static_cast<double>(it->samples - i) * 1e6 / rate +
               blockMicros;
    };
    const auto found = onsets(samples, rate);
    // Each step takes the first start heard from its place on, if it comes within 200 ms. A
    // sound server's monitor starts only once the sink plays: steps before are left out.
    if (capture.arrivals.empty()) {
        std::printf("nothing captured\n");
        return 1;
    }
    const double captured = static_cast<double>(capture.arrivals.front().micros) + 100'000;
    steps.erase(std::remove_if(steps.begin(), steps.end(),
                               [&](const Step& step) { return step.place < captured; }),
                steps.end());
    std::vector<double> late, sinceMade;
    size_t next = 0, lost = 0;
    for (const Step& step : steps) {
        while (next < found.size() && timeOf(found[next]) < step.place) {
            next++;
        }
        const double heard = next < found.size() ? timeOf(found[next]) : -1;
        if (heard < 0 || heard > step.place + 200'000) {
            lost++;
            late.push_back(NAN);
            sinceMade.push_back(NAN);
            continue;
        }
        late.push_back((heard - step.place) / 1000);
        sinceMade.push_back((heard - static_cast<double>(step.made)) / 1000);
        next++;
    }
    std::printf("steps with a tone: %zu, tone starts heard: %zu, steps without one: %zu\n",
                steps.size(), found.size(), lost);
    if (lost == steps.size()) {
        return 1;
    }
    const auto report = [](const char* what, std::vector<double> v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }),
                v.end());
        std::sort(v.begin(), v.end());
        std::printf("%s: min %.1f  median %.1f  95%% %.1f  max %.1f ms\n", what, v.front(),
                    v[v.size() / 2], v[v.size() * 95 / 100], v.back());
    };
    report("tone start after its step's place", late);
    report("tone start after the call", sinceMade);
    // Lag carried over from the held frame would show as the round's first frames being later.
    double early = 0, rest = 0;
    int earlyCount = 0, restCount = 0;
    for (size_t i = 0; i < late.size(); i++) {
        if (std::isnan(late[i])) {
            continue;
        }
        if (steps[i].frameOfRound < 4) {
            early += late[i];
            earlyCount++;
        } else {
            rest += late[i];
            restCount++;
        }
    }
    std::printf("mean lateness in the 4 frames after a held one: %.1f ms, in the others: %.1f ms\n",
                early / std::max(earlyCount, 1), rest / std::max(restCount, 1));
    return 0;
}
