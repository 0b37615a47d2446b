/*
 * Checks how a picture gets to the window: how far it is enlarged, where it is placed, how its
 * pixels blend, and when it needs drawing again. The scaling tests build small synthetic sources
 * and compare the target pixel by pixel, first for whole pictures, then for partial updates held
 * against a scaling from scratch. The last test drives one tracker through a chain of changes to a
 * video card. A call that reports a change also takes it, so the order of those expectations
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/pc.h"
#include "platform/renderer.h"
#include "platform/sdl/picture_tracker.h"
#include "platform/sdl/presenter.h"
#include "platform/sharp_scaler.h"

namespace {

using platform::sharpFactor;
using platform::SharpScaler;

// The expected factor is the larger of the two size ratios, rounded up and at least 1. From
// 640x400 to 1280x960 the ratios are 2 and 2.4, which gives 3; to 640x480 they are 1 and 1.2,
// which gives 2.
TEST(SharpScaling, FactorAndLetterbox) {
    EXPECT_EQ(sharpFactor(640, 400, 640, 400), 1);
    EXPECT_EQ(sharpFactor(640, 400, 1280, 800), 2);
    EXPECT_EQ(sharpFactor(640, 400, 640, 480), 2);
    EXPECT_EQ(sharpFactor(640, 400, 960, 720), 2);
    EXPECT_EQ(sharpFactor(640, 400, 1280, 960), 3);
    EXPECT_EQ(sharpFactor(640, 400, 320, 240), 1);

    // The picture keeps 4:3 and is centred. A height of 720 allows a width of 720 * 4 / 3 = 960,
    // which leaves (1000 - 960) / 2 = 20 at the left; in the tall window 720 rows leave (1000 -
    // 720) / 2 = 140 above.
    const SDL_Rect wide = platform::sdl::letterbox(1000, 720);
    EXPECT_EQ(wide.x, 20);
    EXPECT_EQ(wide.y, 0);
    EXPECT_EQ(wide.w, 960);
    EXPECT_EQ(wide.h, 720);
    const SDL_Rect tall = platform::sdl::letterbox(960, 1000);
    EXPECT_EQ(tall.x, 0);
    EXPECT_EQ(tall.y, 140);
    EXPECT_EQ(tall.h, 720);
}

std::vector<uint32_t> scale(const std::vector<uint32_t>& source, int sw, int sh, int tw, int th) {
    // The filler value makes a pixel that the scaler fails to write show up in the comparisons.
    std::vector<uint32_t> target(static_cast<size_t>(tw) * th, 0x12345678u);
    SharpScaler scaler;
    scaler.scale(source.data(), sw, sh, target.data(), tw, tw, th);
    return target;
}

TEST(SharpScaling, WholeMultiplesAreExact) {
    std::vector<uint32_t> source(16 * 10);
    for (size_t i = 0; i < source.size(); i++) {
        // An odd multiplier gives each index its own 32-bit value, so a pixel taken from the wrong
        // place cannot match by chance.
        source[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    EXPECT_EQ(scale(source, 16, 10, 16, 10), source);
    const auto doubled = scale(source, 16, 10, 32, 20);
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 32; x++) {
            ASSERT_EQ(doubled[y * 32 + x], source[(y / 2) * 16 + x / 2]) << x << "," << y;
        }
    }
}

TEST(SharpScaling, AnEdgeBlendsOnePixelAtMost) {
    // Black left half, white right half, enlarged 3.7 times: plain linear scaling would smear
    // the edge over several pixels.
    const int sw = 64, sh = 4, tw = 237, th = 15;
    std::vector<uint32_t> source(sw * sh);
    for (int y = 0; y < sh; y++) {
        for (int x = 0; x < sw; x++) {
            source[y * sw + x] = x < sw / 2 ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    // The edge at source column 32 falls at 32 * 237 / 64 = 118.5 in the target, so column 118 is
    // half black and half white and may blend; its neighbours must be pure.
    const auto out = scale(source, sw, sh, tw, th);
    for (int y = 0; y < th; y++) {
        int blended = 0;
        for (int x = 0; x < tw; x++) {
            const uint32_t v = out[y * tw + x];
            EXPECT_EQ(v >> 24, 0xFFu);  // every channel blends alike
            blended += v != 0xFF000000u && v != 0xFFFFFFFFu;
        }
        EXPECT_LE(blended, 1) << "row " << y;
    }
    // Two pixels spread over three: the middle one covers the source from 2/3 to 4/3, half of
    // each, so about 128 is due in each channel.
    const uint32_t mid = scale({0x00000000u, 0xFFFFFFFFu}, 2, 1, 3, 1)[1];
    EXPECT_NEAR(static_cast<int>(mid & 0xFF), 128, 2);
    EXPECT_EQ(mid & 0xFF, (mid >> 8) & 0xFF);
}

// Scaling only what changed leaves the same target as scaling everything anew, writes nothing
// outside the target's width, and names every pixel it changed in its rectangles.
TEST(SharpScaling, ChangedCellsGiveTheWholePicture) {
    struct Case {
        int sw, sh, tw, th;
    };
    // Whole factors, blends both ways, shrinking; a source of more than 64 cells.
    const Case cases[] = {{48, 10, 48, 10},  {48, 10, 96, 20},  {48, 10, 113, 37},
                          {48, 10, 30, 7},   {48, 10, 200, 45}, {48, 10, 72, 15},
                          {560, 4, 1120, 8}, {560, 4, 1289, 9}, {560, 4, 350, 3}};
    uint32_t seed = 99;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    SharpScaler scaler;
    std::vector<platform::TargetRect> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th);
        // Seven spare pixels at the end of each row keep their filler unless the scaler writes
        // past the target's width.
        const int pitch = c.tw + 7, cells = c.sw / 8;
        std::vector<uint32_t> source(static_cast<size_t>(c.sw) * c.sh);
        for (uint32_t& p : source) {
            p = next(1u << 24) * 131u;
        }
        std::vector<uint32_t> target(static_cast<size_t>(pitch) * c.th, 0xDEADBEEFu);
        // Without a list of changes the whole picture is drawn. The steps below then build on this
        // target, so an error left by one partial update still shows in the next comparison.
        scaler.scaleChanged(source.data(), c.sw, c.sh, nullptr, target.data(), pitch, c.tw, c.th,
                            written);
        for (int step = 0; step < 40; step++) {
            SCOPED_TRACE(step);
            std::vector<platform::ChangedCells> changes(c.sh);
            // From none to five cells are marked in a step, and a marked cell may end up with no
            // pixel changed. A mark therefore means that a cell may differ, while each real change
            // lies in a marked cell.
            for (int n = static_cast<int>(next(6)); n > 0; n--) {
                const int line = static_cast<int>(next(c.sh));
                const int cell = static_cast<int>(next(cells));
                changes[line].add(cell);
                for (int x = cell * 8; x < cell * 8 + 8; x++) {
                    if (next(3) == 0) {
                        source[line * c.sw + x] ^= 0x00FF00FFu;
                    }
                }
            }
            const std::vector<uint32_t> before = target;
            scaler.scaleChanged(source.data(), c.sw, c.sh, changes.data(), target.data(), pitch,
                                c.tw, c.th, written);
            std::vector<uint32_t> fresh(static_cast<size_t>(c.tw) * c.th);
            // A new scaler has no state from earlier calls, so it serves as the reference for the
            // one reused across sizes.
            SharpScaler().scale(source.data(), c.sw, c.sh, fresh.data(), c.tw, c.tw, c.th);
            for (int y = 0; y < c.th; y++) {
                for (int x = 0; x < pitch; x++) {
                    const uint32_t got = target[y * pitch + x];
                    if (x >= c.tw) {
                        ASSERT_EQ(got, 0xDEADBEEFu) << x << "," << y;
                        continue;
                    }
                    ASSERT_EQ(got, fresh[y * c.tw + x]) << x << "," << y;
                    // The check goes one way only: a rectangle may also cover pixels that kept
                    // their value.
                    if (got != before[y * pitch + x]) {
                        const bool inside =
                            std::any_of(written.begin(), written.end(), [&](const auto& r) {
                                return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                            });
                        ASSERT_TRUE(inside) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PictureTracker, ChangesThatShowAndChangesThatDoNot) {
    pc::VideoCard video(pc::adapterVga);
    video.setCursor(51, 0);  // parked, as the menus leave it
    platform::sdl::PictureTracker tracker;
    const uint64_t t = 1000;
    EXPECT_TRUE(tracker.takeIfChanged(video, t));
    EXPECT_FALSE(tracker.takeIfChanged(video, t));
    video.memory[25 * 160 + 10] = 'x';  // below the 25 rows shown
    EXPECT_FALSE(tracker.takeIfChanged(video, t));
    // The character byte of the last cell shown: row 24, column 79, at 160 bytes a row and two
    // bytes a cell.
    video.memory[24 * 160 + 158] = 'x';
    EXPECT_TRUE(tracker.takeIfChanged(video, t));
    video.setDacRegister(7, 1, 2, 3);
    EXPECT_TRUE(tracker.takeIfChanged(video, t));
    video.setCursor(3, 4);
    EXPECT_TRUE(tracker.takeIfChanged(video, t));
    tracker.invalidate();
    EXPECT_TRUE(tracker.takeIfChanged(video, t));

    // The blink phase matters only while something blinks.
    video.setCursor(51, 0);
    EXPECT_TRUE(tracker.takeIfChanged(video, t));
    // The phase has flipped here, but with the cursor parked and no blinking cell the picture is
    // the same, and no later time needs a redraw.
    const uint64_t later = platform::nextBlinkChange(t);
    EXPECT_FALSE(tracker.takeIfChanged(video, later));
    EXPECT_EQ(tracker.nextChangeBy(later), UINT64_MAX);
    // The attribute byte of the first cell; its top bit makes the character blink, so from here on
    // each phase flip counts as a change.
    video.memory[1] = 0x81;
    EXPECT_TRUE(tracker.takeIfChanged(video, later));
    EXPECT_EQ(tracker.nextChangeBy(later), platform::nextBlinkChange(later));
    EXPECT_FALSE(tracker.takeIfChanged(video, later + 1));
    EXPECT_TRUE(tracker.takeIfChanged(video, platform::nextBlinkChange(later)));
}

}  // namespace
