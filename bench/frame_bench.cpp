// One ordinary frame of play without the wait for the tick: both tanks driving along their
// tunnels, drawn into the World and erased again, both views copied to the screen and every meter
// redrawn in full. A frame has one timer tick (about 55 ms) and should need well under 1 % of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "keyboard/key_state.h"
#include "play/match.h"
#include "play_machine.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"
#include "world/world.h"

namespace {

struct Round {
    Round() {
        // Dirt in a rock frame 40 pixels thick, with a tunnel for each tank.
        fillWithDirtInRock(40);
        for (int y = 0; y < world::worldHeight; y++) {
            std::memset(world::worldRows[y], 0x77, 20);
            std::memset(world::worldRows[y] + world::worldRowBytes - 20, 0x77, 20);
        }
        for (int y = 196; y <= 204; y++) {
            std::memset(world::worldRows[y] + 100, 0x00, 230);        // pixels 200..659
            std::memset(world::worldRows[y + 100] + 200, 0x00, 262);  // pixels 400..923
        }

        state.baseX = {0, 100, 900};
        state.baseY = {0, 400, 400};
        play::setUpRound(state);
        state.meterPhase = 2;
        state.tankX = {0, 220, 900};
        state.tankY = {0, 200, 300};
        for (int p = 1; p <= 2; p++) {
            state.moving[p] = true;
            state.digDelay[p] = 0;
        }
        keyboard::keyDown.fill(0);
        keyboard::keyDown[keyboard::keyAssignment.rightKey[1]] = 1;
        keyboard::keyDown[keyboard::keyAssignment.leftKey[2]] = 1;

        screen::enterLowRes();
        screen::drawPlayScreen();
        snapshot = state;
    }

    PlayMachine machine;
    rounds::RoundState state;
    rounds::RoundState snapshot;
};

void playFrame(benchmark::State& bench) {
    Round round;
    for (auto _ : bench) {
        bench.PauseTiming();
        round.state = round.snapshot;  // same positions, empty meters: all four bars redrawn
        bench.ResumeTiming();
        play::runFrame(round.state);
        benchmark::ClobberMemory();
    }
    bench.counters["moved"] = round.state.tankX[1] - round.snapshot.tankX[1];
    // Frames that would fit in one tick of 54.9 ms; the share of a tick is 100 / this, in %.
    bench.counters["framesPerTick"] =
        benchmark::Counter(0.0549, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(playFrame)->Unit(benchmark::kMicrosecond);

// The same frames one after another, as play runs them: meters change only now and then.
void playFramesInARow(benchmark::State& bench) {
    Round round;
    int frames = 0;
    for (auto _ : bench) {
        if (++frames == 400) {
            bench.PauseTiming();
            round.state = round.snapshot;  // before the tanks reach the ends of their tunnels
            frames = 0;
            bench.ResumeTiming();
        }
        play::runFrame(round.state);
        benchmark::ClobberMemory();
    }
    // Frames that would fit in one tick of 54.9 ms; the share of a tick is 100 / this, in %.
    bench.counters["framesPerTick"] =
        benchmark::Counter(0.0549, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(playFramesInARow)->Unit(benchmark::kMicrosecond);

}  // namespace
