#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/speaker_timeline.h"
#include "platform/tone_synth.h"

namespace {

using platform::ToneSchedule;
using platform::ToneSynth;

constexpr int rate = 48000;

TEST(ToneSchedule, ChangesOfOneMomentAreASlotApart) {
    ToneSchedule schedule;
    const double slot = ToneSchedule::slotMicros;
    EXPECT_NEAR(slot, 18309, 1);
    const uint64_t t = 1'000'000;
    EXPECT_EQ(schedule.place(t), t);
    EXPECT_NEAR(static_cast<double>(schedule.place(t)), t + slot, 1);
    EXPECT_NEAR(static_cast<double>(schedule.place(t + 10)), t + 2 * slot, 1);
    // The next frame's first change comes a tick later: no added delay.
    const uint64_t next = t + static_cast<uint64_t>(3 * slot) + 100;
    EXPECT_EQ(schedule.place(next), next);
    // A flood of changes falls behind by a bounded amount only.
    uint64_t last = 0;
    for (int i = 0; i < 100; i++) {
        const uint64_t placed = schedule.place(next + 1000);
        EXPECT_GE(placed, last);
        last = placed;
    }
    EXPECT_LE(static_cast<double>(last), next + 1000 + ToneSchedule::maxLagMicros + 1);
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

TEST(ToneSynth, SilenceAfterOffSettlesToZero) {
    const auto out = render({{10.0, 200}, {4810.0, 0}}, rate);
    for (size_t i = 4830; i < out.size(); i++) {
        ASSERT_LT(std::abs(out[i]), 0.1f) << i;
    }
    EXPECT_LT(std::abs(out.back()), 1e-3f);
}

}  // namespace
