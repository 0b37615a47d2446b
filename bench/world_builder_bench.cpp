// How long a World takes to build, and the longest work between two key polls of stage 3.
#include <benchmark/benchmark.h>

#include "pc/pc.h"
#include "pc/random.h"
#include "platform/headless/headless_backend.h"
#include "world/world.h"
#include "world/world_builder.h"

namespace {

struct Machine {
    Machine() : pc(backend) {
        pc::installPc(&pc);
        world::allocateWorld();
        pc::seedRandom(1);
    }
    ~Machine() { pc::installPc(nullptr); }
    platform::headless::HeadlessBackend backend;
    pc::Pc pc;
};

void wholeWorld(benchmark::State& state) {
    Machine machine;
    for (auto _ : state) {
        world::builder.worldStage = world::stageNotStarted;
        world::continueWorldBuild();
        benchmark::DoNotOptimize(world::worldBase()[1000]);
    }
}
BENCHMARK(wholeWorld)->Unit(benchmark::kMillisecond);

// One row of the side walls, stopped by a waiting key right after it.
void sideWallRow(benchmark::State& state) {
    Machine machine;
    world::builder.worldStage = world::stageNotStarted;
    world::continueWorldBuild();
    world::builder.worldStage = 3;
    for (auto _ : state) {
        world::builder.builderRow = 250;
        machine.pc.biosBufferPut({'a', 0x1E});
        world::continueWorldBuild();
    }
}
BENCHMARK(sideWallRow)->Unit(benchmark::kMicrosecond);

}  // namespace
