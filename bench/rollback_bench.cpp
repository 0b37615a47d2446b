// What network play pays when the other player's keys were guessed wrong: the snapshot of 8
// frames ago put back, and those 8 frames played again (each one snapshotted and hashed again,
// as the exchange does). A tick is 54.9 ms; this should need well under 10 % of it. Also the
// cost every frame has in network play anyway: one snapshot and the hashes of its state.
#include <benchmark/benchmark.h>

#include <array>

#include "keyboard/key_state.h"
#include "net/rollback.h"
#include "net/snapshot.h"
#include "play/match.h"
#include "play/state_hash.h"
#include "play_machine.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"

namespace {

constexpr int replayedFrames = 8;

// Both tanks digging through dirt, firing, one frame after another.
struct Match {
    Match() {
        fillWithDirtInRock(40);
        state.baseX = {0, 200, 800};
        state.baseY = {0, 250, 250};
        play::setUpRound(state);
        keyboard::keyDown.fill(0);
        for (uint16_t key :
             {keyboard::keyAssignment.rightKey[1], keyboard::keyAssignment.fireKey[1],
              keyboard::keyAssignment.leftKey[2], keyboard::keyAssignment.fireKey[2]}) {
            keyboard::keyDown[key] = 1;
        }
        screen::enterLowRes();
        screen::drawPlayScreen();
        for (int i = 0; i < 20; i++) {
            play::runFrame(state);  // into the dirt, shots on their way
        }
    }
    PlayMachine machine;
    rounds::RoundState state;
};

void rollBackEightFrames(benchmark::State& bench) {
    Match match;
    std::array<net::Snapshot, replayedFrames> before;
    net::capture(match.state, before[0]);
    const std::vector<play::FieldHash> start = play::stateFieldHashes(match.state);
    for (auto _ : bench) {
        net::restore(before[0], match.state);
        std::vector<play::FieldHash> previous = start;
        for (int f = 0; f < replayedFrames; f++) {
            if (f > 0) {
                net::capture(match.state, before[f]);
            }
            play::runFrame(match.state);
            play::stepFrameMarker(match.state);
            previous = net::sharedFieldHashes(match.state, &before[f], &previous);
        }
        benchmark::ClobberMemory();
    }
    // Rollbacks that would fit in one tick of 54.9 ms; the share of a tick is 100 / this, in %.
    bench.counters["perTick"] =
        benchmark::Counter(0.0549, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(rollBackEightFrames)->Unit(benchmark::kMillisecond);

// What every networked frame adds to the frame itself: its snapshot and its hashes.
void snapshotAndHashEachFrame(benchmark::State& bench) {
    Match match;
    net::Snapshot before;
    std::vector<play::FieldHash> previous = play::stateFieldHashes(match.state);
    for (auto _ : bench) {
        net::capture(match.state, before);
        bench.PauseTiming();
        play::runFrame(match.state);
        play::stepFrameMarker(match.state);
        bench.ResumeTiming();
        previous = net::sharedFieldHashes(match.state, &before, &previous);
        benchmark::ClobberMemory();
    }
    bench.counters["perTick"] =
        benchmark::Counter(0.0549, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(snapshotAndHashEachFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
