#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/audio.h"
#include "platform/speaker_timeline.h"
#include "platform/tone_synth.h"

namespace {

using platform::ToneSchedule;
using platform::ToneSynth;

constexpr int rate = 48000;

constexpr double slot = ToneSchedule::slotMicros;
constexpr double tick = 3 * slot;

// A frame's steps as the game makes them: microseconds apart, from `start`.
std::vector<uint64_t> frame(ToneSchedule& schedule, uint64_t start, int steps = 3) {
    schedule.newFrame();
    std::vector<uint64_t> placed;
    for (int i = 0; i < steps; i++) {
        placed.push_back(schedule.place(start + 40 * static_cast<uint64_t>(i)));
    }
    return placed;
}

TEST(ToneSchedule, AFramesStepsSoundASlotApartFromItsStart) {
    EXPECT_NEAR(slot, 18309, 1);
    ToneSchedule schedule;
    const uint64_t t = 1'000'000;
    const auto placed = frame(schedule, t, 4);  // with the round's end switching the tone off
    EXPECT_EQ(placed[0], t);
    for (size_t i = 1; i < placed.size(); i++) {
        EXPECT_NEAR(static_cast<double>(placed[i]), t + i * slot, 1) << i;
    }
    // A step made late (the thread was held up) sounds at its making, and the next a slot on.
    schedule.newFrame();
    const uint64_t u = t + 100'000;
    EXPECT_EQ(schedule.place(u), u);
    EXPECT_EQ(schedule.place(u + 30'000), u + 30'000);
    EXPECT_NEAR(static_cast<double>(schedule.place(u + 30'010)), u + 30'000 + slot, 1);
}

TEST(ToneSchedule, NoLagCarriesOverFromLateFrames) {
    // Frame starts in microseconds: a round's first two frames back to back, a frame held up
    // by 30 ms followed at once by the next, then frames on their ticks again.
    const uint64_t t = 5'000'000;
    const auto at = [&](double ticks) { return t + static_cast<uint64_t>(ticks * tick); };
    const std::vector<uint64_t> starts = {
        t, t + 900, at(1), at(2), at(3) + 30'000, at(3) + 30'700, at(4), at(5), at(6)};
    ToneSchedule schedule;
    for (uint64_t start : starts) {
        SCOPED_TRACE(start - t);
        const auto placed = frame(schedule, start);
        EXPECT_EQ(placed[0], start);  // never later than its own time
        EXPECT_NEAR(static_cast<double>(placed[2]), start + 2 * slot, 1);
    }
    // Outside frames a flood of changes falls behind by a bounded amount only.
    uint64_t last = 0;
    for (int i = 0; i < 100; i++) {
        const uint64_t placed = schedule.place(at(7));
        EXPECT_GE(placed, last);
        last = placed;
    }
    EXPECT_LE(static_cast<double>(last), at(7) + ToneSchedule::maxLagMicros + 1);
}

// What the audio thread renders of changes handed over in the order they were made.
std::vector<platform::StampedTone> rendered(const std::vector<platform::StampedTone>& made) {
    platform::PendingTones pending;
    for (const auto& tone : made) {
        EXPECT_TRUE(pending.add(tone));
    }
    std::vector<platform::StampedTone> out;
    for (; !pending.empty(); pending.pop()) {
        out.push_back(pending.front());
    }
    return out;
}

TEST(PendingTones, AFrameStartingEarlyTakesTheSpeakerFromTheOneBefore) {
    ToneSchedule schedule;
    std::vector<platform::StampedTone> made;
    const auto play = [&](uint64_t start, std::vector<uint16_t> tones) {
        schedule.newFrame();
        for (uint16_t hz : tones) {
            made.push_back({schedule.place(start), hz});
        }
    };
    const uint64_t t = 2'000'000;
    play(t, {1000, 55, 70});       // its last two steps would sound after the next frame starts
    play(t + 900, {5000, 0, 40});  // run at once after it
    play(t + static_cast<uint64_t>(tick), {90, 0, 0});
    const auto out = rendered(made);
    std::vector<uint16_t> heard;
    for (const auto& tone : out) {
        heard.push_back(tone.hz);
    }
    EXPECT_EQ(heard, (std::vector<uint16_t>{1000, 5000, 0, 40, 90, 0, 0}));
    EXPECT_EQ(out[1].at, t + 900);
    EXPECT_EQ(out[4].at, t + static_cast<uint64_t>(tick));
    for (size_t i = 1; i < out.size(); i++) {
        EXPECT_GT(out[i].at, out[i - 1].at);
    }
    // Two changes placed at one moment: the later one wins.
    EXPECT_EQ(rendered({{10, 440}, {10, 0}}).size(), 1u);
    EXPECT_EQ(rendered({{10, 440}, {10, 0}})[0].hz, 0);
}

TEST(PendingTones, FullRefusesAndKeepsOrder) {
    platform::PendingTones pending;
    for (uint64_t i = 0; i < platform::PendingTones::capacity; i++) {
        ASSERT_TRUE(pending.add({100 + i, 440}));
    }
    EXPECT_FALSE(pending.add({1000, 40}));
    for (uint64_t i = 0; i < 5; i++) {
        EXPECT_EQ(pending.front().at, 100 + i);
        pending.pop();
    }
    EXPECT_TRUE(pending.add({1000, 40}));
}

TEST(StreamRate, SlowDevicesGetTheStandardRateAndSdlConverts) {
    using platform::sdl::streamRate;
    const std::vector<std::pair<int, int>> cases = {
        {0, 48000},     {8000, 48000},  {11025, 48000}, {16000, 48000},  {22050, 22050},
        {44100, 44100}, {48000, 48000}, {96000, 96000}, {384000, 48000},
    };
    for (const auto& [device, stream] : cases) {
        EXPECT_EQ(streamRate(device), stream) << device;
    }
}

TEST(SpscRing, InOrderAndBounded) {
    platform::SpscRing<int, 4> ring;
    EXPECT_EQ(ring.peek(), nullptr);
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(ring.push(i));
    }
    EXPECT_FALSE(ring.push(9));
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(ring.peek(), nullptr);
        EXPECT_EQ(*ring.peek(), i);
        ring.pop();
    }
    EXPECT_EQ(ring.peek(), nullptr);
    EXPECT_TRUE(ring.push(5));
}

std::vector<float> render(std::vector<ToneSynth::Change> changes, int samples) {
    ToneSynth synth(rate);
    std::vector<float> out(static_cast<size_t>(samples));
    synth.render(out.data(), samples, changes.data(), static_cast<int>(changes.size()));
    return out;
}

int signChanges(const std::vector<float>& s, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; i++) {
        count += (s[i - 1] < 0) != (s[i] < 0);
    }
    return count;
}

TEST(ToneSynth, PitchAndExactStart) {
    for (uint16_t hz : {40, 440, 1000, 5000}) {
        SCOPED_TRACE(hz);
        const auto out = render({{1000.0, hz}}, 1000 + rate);
        for (int i = 0; i < 999; i++) {
            ASSERT_EQ(out[i], 0.0f) << i;  // silent until the change
        }
        EXPECT_NE(out[1000], 0.0f);
        // Two zero crossings per period over one second (the high-pass can add one at the start).
        EXPECT_NEAR(signChanges(out, 1000, out.size()), 2 * hz, 3);
        float peak = 0;
        for (float v : out) {
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_LT(peak, 0.35f);  // moderate: no overshoot beyond the band-limited step
        EXPECT_GT(peak, 0.1f);
    }
}

TEST(ToneSynth, EdgesFallBetweenSamples) {
    // The same tone started a quarter and three quarters into a sample sounds different: the
    // start is placed within the sample, not rounded to it.
    const auto early = render({{100.25, 440}}, 200);
    const auto late = render({{100.75, 440}}, 200);
    EXPECT_GT(early[100], late[100]);
    EXPECT_NEAR(early[110], late[110], 0.02f);
    // No jump between neighbouring samples reaches the full swing of a naive square wave.
    const auto tone = render({{0.5, 1000}, {24000.3, 0}}, rate);
    float biggest = 0;
    for (size_t i = 1; i < tone.size(); i++) {
        biggest = std::max(biggest, std::abs(tone[i] - tone[i - 1]));
    }
    EXPECT_LT(biggest, 0.15f * 2 * 0.8f);
}

TEST(ToneSynth, SilenceSettlesToExactZero) {
    const auto out = render({{10.0, 200}, {4810.0, 0}}, 2 * rate);
    for (size_t i = 4830; i < out.size(); i++) {
        ASSERT_LT(std::abs(out[i]), 0.1f) << i;
        ASSERT_NE(std::fpclassify(out[i]), FP_SUBNORMAL) << i;
    }
    EXPECT_EQ(out.back(), 0.0f);
}

TEST(ToneSynth, VolumeGlidesWithoutAJump) {
    ToneSynth synth(rate);
    std::vector<float> loud(rate / 10), soft(rate / 10), silent(rate / 10);
    const ToneSynth::Change on{0.0, 440};
    synth.render(loud.data(), static_cast<int>(loud.size()), &on, 1);
    synth.setGain(0.25f);
    synth.render(soft.data(), static_cast<int>(soft.size()), nullptr, 0);
    synth.setGain(0);
    synth.render(silent.data(), static_cast<int>(silent.size()), nullptr, 0);
    const auto peak = [](const std::vector<float>& s, size_t from) {
        float p = 0;
        for (size_t i = from; i < s.size(); i++) {
            p = std::max(p, std::abs(s[i]));
        }
        return p;
    };
    EXPECT_NEAR(peak(soft, soft.size() / 2), 0.25f * peak(loud, loud.size() / 2), 0.01f);
    EXPECT_EQ(peak(silent, silent.size() / 2), 0.0f);
    // The glide: no step between neighbouring samples beyond the tone's own edges.
    float biggest = std::abs(soft[0] - loud.back());
    for (size_t i = 1; i < soft.size(); i++) {
        biggest = std::max(biggest, std::abs(soft[i] - soft[i - 1]));
    }
    EXPECT_LT(biggest, 0.15f * 2 * 0.8f);
}

}  // namespace
