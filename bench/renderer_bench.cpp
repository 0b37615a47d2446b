// The cost of one picture: a whole repaint (what a new or resized window pays) and the repaints
// of a match's frames: both views moved, or only a shot in each.
#include <benchmark/benchmark.h>

#include "pc/pc.h"
#include "platform/renderer.h"

namespace {

void fill(pc::VideoCard& video, int rows, int shift) {
    for (int i = 0; i < rows * 80; i++) {
        const int k = i + shift;
        video.memory[2 * i] = static_cast<uint8_t>(k % 3 == 0   ? 221
                                                   : k % 3 == 1 ? 176
                                                                : 'A' + k % 26);
        video.memory[2 * i + 1] = static_cast<uint8_t>(k * 37);
    }
}

void lowResolution(pc::VideoCard& video) {
    video.writeCrtcIndex(9);
    video.writeCrtcData(video.adapter() == pc::adapterEga ? 2 : 3);
    video.setBlinkingViaBios(false);
}

void BM_RenderText(benchmark::State& state) {
    pc::VideoCard video(pc::adapterVga);
    fill(video, 25, 0);
    platform::ScreenPainter painter(platform::rgbaBytes);
    for (auto _ : state) {
        painter.invalidate();
        benchmark::DoNotOptimize(painter.paint(video, true));
    }
}
BENCHMARK(BM_RenderText);

void BM_RenderLowRes(benchmark::State& state) {
    pc::VideoCard video(static_cast<pc::AdapterCode>(state.range(0)));
    lowResolution(video);
    fill(video, 100, 0);
    platform::ScreenPainter painter(platform::rgbaBytes);
    for (auto _ : state) {
        painter.invalidate();
        benchmark::DoNotOptimize(painter.paint(video, true));
    }
}
BENCHMARK(BM_RenderLowRes)->Arg(pc::adapterVga)->Arg(pc::adapterEga);

// Every cell changes, as when both views scroll; the registers stay.
void BM_RepaintMovedLowRes(benchmark::State& state) {
    pc::VideoCard video(pc::adapterVga);
    lowResolution(video);
    platform::ScreenPainter painter(platform::rgbaBytes);
    int shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(video, 100, ++shift);
        state.ResumeTiming();
        benchmark::DoNotOptimize(painter.paint(video, true));
    }
}
BENCHMARK(BM_RepaintMovedLowRes);

// The views stand still and a shot flies in each: two cells down most rows.
void BM_RepaintShotsLowRes(benchmark::State& state) {
    pc::VideoCard video(pc::adapterVga);
    lowResolution(video);
    fill(video, 100, 0);
    platform::ScreenPainter painter(platform::rgbaBytes);
    painter.paint(video, true);
    uint8_t colour = 0;
    for (auto _ : state) {
        colour++;
        for (int row = 2; row < 74; row++) {
            video.memory[row * 160 + 2 * 20 + 1] = colour;
            video.memory[row * 160 + 2 * 60 + 1] = colour;
        }
        benchmark::DoNotOptimize(painter.paint(video, true));
    }
}
BENCHMARK(BM_RepaintShotsLowRes);

}  // namespace
