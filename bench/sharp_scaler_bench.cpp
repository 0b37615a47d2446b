// One 640 x 400 picture onto a 1280 x 960 window surface: in full, with every cell of the two
// views changed, and with a shot in each, as in a match.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sharp_scaler.h"

namespace {

constexpr int sourceWidth = 640, sourceHeight = 400, targetWidth = 1280, targetHeight = 960;

std::vector<uint32_t> picture() {
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(static_cast<size_t>(sourceWidth) * sourceHeight);
    for (uint32_t& p : pixels) {
        p = random();
    }
    return pixels;
}

void BM_SharpScaleFull(benchmark::State& state) {
    const std::vector<uint32_t> source = picture();
    std::vector<uint32_t> target(static_cast<size_t>(targetWidth) * targetHeight);
    platform::SharpScaler scaler;
    for (auto _ : state) {
        scaler.scale(source.data(), sourceWidth, sourceHeight, target.data(), targetWidth,
                     targetWidth, targetHeight);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_SharpScaleFull)->Unit(benchmark::kMicrosecond);

// Scales the changes again and again onto a target that holds the picture already.
void scaleChangesOnly(benchmark::State& state, const std::vector<platform::ChangedCells>& changes) {
    const std::vector<uint32_t> source = picture();
    std::vector<uint32_t> target(static_cast<size_t>(targetWidth) * targetHeight);
    std::vector<platform::TargetRect> written;
    platform::SharpScaler scaler;
    scaler.scale(source.data(), sourceWidth, sourceHeight, target.data(), targetWidth, targetWidth,
                 targetHeight);
    for (auto _ : state) {
        scaler.scaleChanged(source.data(), sourceWidth, sourceHeight, changes.data(), target.data(),
                            targetWidth, targetWidth, targetHeight, written);
        benchmark::DoNotOptimize(target.data());
    }
}

// Both views scrolled: every cell of their lines.
void BM_SharpScaleViews(benchmark::State& state) {
    std::vector<platform::ChangedCells> changes(sourceHeight);
    for (int y = 8; y <= 292; y++) {
        changes[y] = platform::ChangedCells::all();
    }
    scaleChangesOnly(state, changes);
}
BENCHMARK(BM_SharpScaleViews)->Unit(benchmark::kMicrosecond);

// The views stand still: a shot in each, a cell wide, down most of their lines.
void BM_SharpScaleShots(benchmark::State& state) {
    std::vector<platform::ChangedCells> changes(sourceHeight);
    for (int y = 8; y <= 292; y++) {
        changes[y].add(20);
        changes[y].add(60);
    }
    scaleChangesOnly(state, changes);
}
BENCHMARK(BM_SharpScaleShots)->Unit(benchmark::kMicrosecond);

}  // namespace
