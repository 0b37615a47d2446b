// The speaker through a real SDL device: SDL's disk driver writes what a sound card would play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/sdl/audio.h"
#include "platform/sdl/clock.h"

namespace {

using platform::sdl::Audio;
using platform::sdl::monotonicMicros;

class DiskAudio : public testing::Test {
  protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("zirkovad-audio-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(file_); }

    // The samples of the last device opened: mono floats at the standard rate.
    std::vector<float> played() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<float> samples;
        float v = 0;
        while (in.read(reinterpret_cast<char*>(&v), sizeof v)) {
            samples.push_back(v);
        }
        return samples;
    }

    std::filesystem::path file_;
};

void sleepMillis(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST_F(DiskAudio, FirstToneAfterReopeningSoundsWhole) {
    Audio audio;
    audio.idle(monotonicMicros() + 10'000'000);  // long silent: the device closes
    // A slot of 1000 Hz, then silence; the first step's time was taken a good while before the
    // device was open again, as when the sound server takes its time.
    audio.newFrame();
    audio.speaker(monotonicMicros() - 150'000, 1000);
    audio.speaker(monotonicMicros(), 0);
    sleepMillis(250);
    audio.close();

    const auto samples = played();
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        if (std::abs(samples[i]) > 0.05f) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, samples.size()) << "the tone was lost";
    const double slotSamples = platform::ToneSchedule::slotMicros * 48000 / 1e6;
    EXPECT_NEAR(static_cast<double>(last - first), slotSamples, slotSamples * 0.1);
}

}  // namespace
