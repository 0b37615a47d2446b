// How long a World takes to build, and the longest work between two key polls of stage 3.
#include <benchmark/benchmark.h>

#include "pc/pc.h"
#include "pc/random.h"
#include "platform/headless/headless_backend.h"
#include "runtime/key_poll.h"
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
    runtime::KeyString lastKey = runtime::noKey;
    for (auto _ : state) {
        world::builder.worldStage = world::stageNotStarted;
        world::continueWorldBuild(lastKey);
        benchmark::DoNotOptimize(world::worldBase()[1000]);
    }
}
BENCHMARK(wholeWorld)->Unit(benchmark::kMillisecond);

// One row of the side walls, stopped by a waiting key right after it.
void sideWallRow(benchmark::State& state) {
    Machine machine;
    runtime::KeyString lastKey = runtime::noKey;
    world::builder.worldStage = world::stageNotStarted;
    world::continueWorldBuild(lastKey);
    world::builder.worldStage = 3;
    for (auto _ : state) {
        world::builder.builderRow = 250;
        machine.pc.biosBufferPut({'a', 0x1E});
        world::continueWorldBuild(lastKey);
    }
}
BENCHMARK(sideWallRow)->Unit(benchmark::kMicrosecond);

}  // namespace
