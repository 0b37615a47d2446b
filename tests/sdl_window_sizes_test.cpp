// The picture in windows of any size: every pixel of the target drawn and none beyond it, each
// away from a picture-pixel edge exactly the picture's pixel, in the largest centred 4:3 box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/presenter.h"
#include "platform/sdl/window_size.h"
#include "platform/sharp_scaler.h"

namespace {

constexpr uint32_t unwritten = 0x12345678u;

// A source of `w` x `h` whose rows repeat `repeat` times, as the low-resolution mode's do.
std::vector<uint32_t> source(int w, int h, int repeat) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uint32_t seed = static_cast<uint32_t>((y / repeat) * 7919 + x) * 2654435761u;
            pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | (seed >> 8);
        }
    }
    return pixels;
}

// Position `t` of `target` pixels over `sourceSize` pixels: the source pixel under its centre,
// or -1 when the centre lies within one target pixel of a source-pixel edge.
int solidSource(int t, int target, int sourceSize) {
    const double u = (t + 0.5) * sourceSize / target;
    const double margin = static_cast<double>(sourceSize) / target;
    const int s = static_cast<int>(u);
    return u - s < margin || s + 1 - u < margin ? -1 : s;
}

TEST(WindowSizes, EveryTargetPixelAndNoOther) {
    struct Case {
        int sw, sh, repeat, tw, th;
    };
    const Case cases[] = {
        {640, 400, 4, 1, 1},       {640, 400, 4, 2, 1},      {640, 400, 4, 1, 3},
        {640, 400, 4, 7, 5},       {640, 400, 4, 641, 401},  {640, 400, 4, 1001, 750},
        {640, 400, 4, 1280, 960},  {640, 400, 1, 1280, 960}, {640, 400, 16, 853, 640},
        {640, 400, 1, 1919, 1439}, {64, 40, 1, 3200, 2400},  {64, 40, 4, 333, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tw) + "x" + std::to_string(c.th) + " rows x" +
                     std::to_string(c.repeat));
        const std::vector<uint32_t> in = source(c.sw, c.sh, c.repeat);
        const int pitch = c.tw + 3;  // the columns past the width must stay as they were
        std::vector<uint32_t> out(static_cast<size_t>(pitch) * c.th, unwritten);
        platform::SharpScaler scaler;
        scaler.scale(in.data(), c.sw, c.sh, out.data(), pitch, c.tw, c.th);
        int wrong = 0;
        for (int y = 0; y < c.th; y++) {
            const int sy = solidSource(y, c.th, c.sh);
            for (int x = 0; x < pitch; x++) {
                const uint32_t v = out[static_cast<size_t>(y) * pitch + x];
                if (x >= c.tw) {
                    wrong += v != unwritten;
                    continue;
                }
                const int sx = solidSource(x, c.tw, c.sw);
                if (v == unwritten) {
                    wrong++;
                } else if (sx >= 0 && sy >= 0) {
                    wrong += v != in[static_cast<size_t>(sy) * c.sw + sx];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(WindowSizes, LetterboxOfOddAndEmptyDrawables) {
    const int sizes[][2] = {{1, 1},      {2, 1},      {1, 3},       {7, 5},       {641, 401},
                            {1001, 777}, {640, 1000}, {3840, 2160}, {2560, 1600}, {16384, 3}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const SDL_Rect r = platform::sdl::letterbox(w, h);
        EXPECT_GE(r.w, 1);
        EXPECT_GE(r.h, 1);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, w);
        EXPECT_LE(r.y + r.h, h);
        // Touches two opposite edges, centred, 4:3 to the pixel.
        EXPECT_TRUE(r.w == w || r.h == h);
        EXPECT_LE(std::abs((w - r.w) - 2 * r.x), 1);
        EXPECT_LE(std::abs((h - r.h) - 2 * r.y), 1);
        EXPECT_LE(std::abs(r.w * 3 - r.h * 4), 4);
    }
    for (const auto& empty : {std::pair{0, 0}, std::pair{0, 480}, std::pair{640, 0}}) {
        const SDL_Rect r = platform::sdl::letterbox(empty.first, empty.second);
        EXPECT_EQ(r.w * r.h, 0) << empty.first << "x" << empty.second;
    }
}

// The first window: the largest whole multiple across that fits the usable area with its frame,
// or the size kept from the last run when that still fits.
TEST(WindowSizes, FirstWindowSizeByDesktop) {
    using platform::sdl::firstWindowSize;
    using platform::sdl::WindowSize;
    struct Case {
        WindowSize usable, kept, expected;
    };
    const Case cases[] = {
        {{1920, 1053}, {0, 0}, {1280, 960}},       // a desktop of 1080 lines with a top bar
        {{1920, 1080}, {0, 0}, {1280, 960}},       //
        {{2560, 1400}, {0, 0}, {1280, 960}},       // 1440 lines less a panel: not 1920 x 1440
        {{3840, 2100}, {0, 0}, {2560, 1920}},      //
        {{1600, 1200}, {0, 0}, {1280, 960}},       //
        {{1440, 870}, {0, 0}, {960, 720}},         // nothing larger fits
        {{1296, 1008}, {0, 0}, {1280, 960}},       // exactly with its frame
        {{1295, 1008}, {0, 0}, {960, 720}},        //
        {{1024, 768}, {0, 0}, {960, 720}},         // exactly with its frame
        {{1024, 767}, {0, 0}, {640, 480}},         // not even 960 x 720
        {{1920, 1080}, {1001, 777}, {1001, 777}},  // kept
        {{1024, 768}, {1280, 960}, {960, 720}},    // kept, but no longer fits
        {{1920, 1080}, {100, 50}, {1280, 960}},    // kept, but below the smallest window
        {{0, 0}, {0, 0}, {640, 480}},              // no usable area known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.usable.w) + "x" + std::to_string(c.usable.h));
        const WindowSize got = firstWindowSize(c.usable, c.kept);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
    }
}

}  // namespace
