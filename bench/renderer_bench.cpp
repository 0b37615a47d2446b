// The cost of one picture: what every presentation of a changed screen pays.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/pc.h"
#include "platform/renderer.h"

namespace {

void fill(platform::VideoCard& video, int rows) {
    for (int i = 0; i < rows * 80; i++) {
        video.memory[2 * i] = static_cast<uint8_t>(i % 3 == 0   ? 221
                                                   : i % 3 == 1 ? 176
                                                                : 'A' + i % 26);
        video.memory[2 * i + 1] = static_cast<uint8_t>(i * 37);
    }
}

void BM_RenderText(benchmark::State& state) {
    platform::VideoCard video(platform::adapterVga);
    fill(video, 25);
    auto image = std::make_unique<platform::ScreenImage>();
    for (auto _ : state) {
        platform::renderScreen(video, true, *image);
        benchmark::DoNotOptimize(image->data());
    }
}
BENCHMARK(BM_RenderText);

void BM_RenderLowRes(benchmark::State& state) {
    platform::VideoCard video(static_cast<platform::AdapterCode>(state.range(0)));
    video.writeCrtcIndex(9);
    video.writeCrtcData(state.range(0) == platform::adapterEga ? 2 : 3);
    video.setBlinkingViaBios(false);
    fill(video, 100);
    auto image = std::make_unique<platform::ScreenImage>();
    for (auto _ : state) {
        platform::renderScreen(video, true, *image);
        benchmark::DoNotOptimize(image->data());
    }
}
BENCHMARK(BM_RenderLowRes)->Arg(platform::adapterVga)->Arg(platform::adapterEga);

}  // namespace
