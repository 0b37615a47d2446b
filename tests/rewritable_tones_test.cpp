// The speaker rendered ahead and rewritten: what an output plays after all the overwriting is
// what one straight render of the changes that stood gives.
#include "platform/rewritable_tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/tone_synth.h"

namespace {

using platform::RewritableTones;
using platform::ToneSynth;

constexpr int rate = 44100;

// An output with a buffer `ahead` samples long, played `block` samples at a time: what it
// finally played, with changes handed over as `arrive` says between its blocks.
struct Output {
    RewritableTones tones{rate};
    std::vector<float> played;  // the stream as written, overwritten where rewritten
    int64_t playing = 0;

    void write(int64_t from, int count) {
        std::vector<float> samples(static_cast<size_t>(count));
        tones.render(from, count, samples.data());
        played.resize(std::max(played.size(), static_cast<size_t>(from + count)));
        std::copy(samples.begin(), samples.end(), played.begin() + from);
    }
    void fill(int ahead) {
        const int64_t want = playing + ahead - tones.end();
        if (want > 0) {
            write(tones.end(), static_cast<int>(want));
        }
    }
    void rewrite(int64_t from) {
        if (from < tones.end()) {
            write(from, static_cast<int>(tones.end() - from));
        }
    }
};

std::vector<float> straight(const std::vector<ToneSynth::Change>& changes, size_t length) {
    ToneSynth synth(rate);
    std::vector<float> out(length);
    synth.render(out.data(), static_cast<int>(length), changes.data(),
                 static_cast<int>(changes.size()));
    return out;
}

TEST(RewritableTones, RewritesEndAsOneStraightRenderOfTheChangesThatStood) {
    std::mt19937 random(7);
    for (int run = 0; run < 20; run++) {
        SCOPED_TRACE(run);
        const int ahead = 2000 + static_cast<int>(random() % 8000);
        const int block = 200 + static_cast<int>(random() % 1500);
        const int lead = static_cast<int>(random() % 600);
        Output out;
        std::vector<ToneSynth::Change> stood;  // what the replacing rule leaves
        out.fill(ahead);
        for (int b = 0; b < 60; b++) {
            const int changes = static_cast<int>(random() % 4);
            for (int c = 0; c < changes; c++) {
                // Mostly ahead of what is written, some far into it, some replacing changes
                // made just before.
                const double at = static_cast<double>(out.playing + lead) +
                                  std::uniform_real_distribution<double>(0, ahead * 1.3)(random);
                const uint16_t hz =
                    random() % 3 == 0 ? 0 : static_cast<uint16_t>(40 + random() % 5000);
                while (!stood.empty() && stood.back().at >= at) {
                    stood.pop_back();
                }
                stood.push_back({at, hz});
                out.rewrite(out.tones.change(at, hz));
            }
            out.playing += block;
            out.tones.played(out.playing);
            out.fill(ahead);
        }
        const auto expected = straight(stood, out.played.size());
        float worst = 0;
        for (size_t i = 0; i < expected.size(); i++) {
            worst = std::max(worst, std::abs(expected[i] - out.played[i]));
        }
        EXPECT_LT(worst, 1e-4f);
    }
}

TEST(RewritableTones, AVolumeChangeRewritesFromWhereItIsAsked) {
    Output out;
    out.tones.change(100.0, 440);
    out.fill(20000);
    const int64_t from = out.tones.setGain(0.25f, 5000);
    EXPECT_LE(from, 5000);
    EXPECT_GT(from, 5000 - 300);
    out.rewrite(from);
    const auto peak = [&](size_t a, size_t b) {
        float p = 0;
        for (size_t i = a; i < b; i++) {
            p = std::max(p, std::abs(out.played[i]));
        }
        return p;
    };
    EXPECT_NEAR(peak(10000, 20000), 0.25f * peak(1000, 5000), 0.01f);
    // Nothing before the rewrite changed.
    const auto loud = straight({{100.0, 440}}, static_cast<size_t>(from));
    for (int64_t i = 0; i < from; i++) {
        ASSERT_NEAR(out.played[static_cast<size_t>(i)], loud[static_cast<size_t>(i)], 1e-6f) << i;
    }
    // A change placed before everything still kept (played long ago) takes effect at the
    // earliest place still kept, never further back.
    out.playing = 15000;
    out.tones.played(out.playing);
    const int64_t again = out.tones.change(10.0, 0);
    EXPECT_GT(again, 15000 - 300);
    EXPECT_LE(again, 15000);
    out.rewrite(again);
    EXPECT_GT(peak(static_cast<size_t>(again) - 200, static_cast<size_t>(again)), 0.01f);
    EXPECT_LT(peak(16000, 20000), 0.01f);
}

}  // namespace
