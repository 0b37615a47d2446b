#include "platform/speaker_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int rate = 48000, block = 480;  // 10 ms blocks
constexpr double delay = block;

// Blocks asked for every 10 ms of the clock from `start`; where the first sound is, in samples
// from `start`'s block, or -1.
int firstSound(platform::SpeakerStream& stream, uint64_t start, int blocks) {
    std::vector<float> out(block);
    for (int b = 0; b < blocks; b++) {
        stream.render(out.data(), block, start + static_cast<uint64_t>(b) * 10'000, delay);
        for (int i = 0; i < block; i++) {
            if (std::abs(out[i]) > 1e-3f) {
                return b * block + i;
            }
        }
    }
    return -1;
}

TEST(SpeakerStream, AChangeSoundsItsDelayAfterItsStampAlsoAfterAStall) {
    platform::SpeakerStream stream{platform::SpeakerStream::BlockClock::callback};
    stream.restart(rate);
    const uint64_t t = 1'000'000;
    ASSERT_TRUE(stream.push({t + 5'000, 1000}));
    EXPECT_NEAR(firstSound(stream, t, 4), 240 + block, 1);
    ASSERT_TRUE(stream.push({t + 40'000, 0}));
    EXPECT_EQ(stream.waiting(), true);
    firstSound(stream, t + 40'000, 4);  // off again, and the change taken
    EXPECT_FALSE(stream.waiting());
    // The output stalled for a second: the clock is anchored anew, no change is lost or late.
    const uint64_t u = t + 1'040'000 + 3'000'000;
    std::vector<float> quiet(block);
    for (int b = 50; b > 0; b--) {  // the tone's tail dies away meanwhile
        stream.render(quiet.data(), block, u - static_cast<uint64_t>(b) * 10'000, delay);
    }
    ASSERT_TRUE(stream.push({u + 2'500, 440}));
    EXPECT_NEAR(firstSound(stream, u, 4), 120 + block, 1);
}

TEST(SpeakerStream, VolumeIsClampedAndRestartKeepsIt) {
    platform::SpeakerStream stream{platform::SpeakerStream::BlockClock::callback};
    for (const auto& [asked, kept] :
         std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
        stream.setVolume(asked);
        EXPECT_EQ(stream.volume(), kept) << asked;
    }
    stream.setVolume(0);
    stream.restart(rate);
    ASSERT_TRUE(stream.push({1'000'000, 1000}));
    EXPECT_EQ(firstSound(stream, 1'000'000, 4), -1);  // silent from the start, no glide down
}

}  // namespace
