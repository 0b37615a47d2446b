// The dearest frame of a match: both tanks digging with the fire key held, twelve shots in
// flight and thirty bursts of forty particles flying through dirt. A frame has one timer tick
// (about 55 ms); this should cost a tiny fraction of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "keyboard/key_state.h"
#include "play/match.h"
#include "play_machine.h"
#include "rounds/round_state.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"
#include "weapons/debris.h"
#include "world/world.h"

namespace {

struct Battle {
    Battle() {
        screen::enterLowRes();
        screen::drawPlayScreen();

        // Dirt everywhere inside a rock frame; each shot flies along a corridor of its own.
        for (int y = 0; y < world::worldHeight; y++) {
            const bool edge = y < 4 || y >= world::worldHeight - 4;
            std::memset(world::worldRows[y], edge ? 0x77 : 0x66, world::worldRowBytes);
            for (int16_t x : {0, 1, 2, 3, 1020, 1021, 1022, 1023}) {
                world::worldSet(x, static_cast<int16_t>(y), 7);
            }
        }
        for (int p = 1; p <= 2; p++) {
            for (int s = 1; s <= rounds::shotSlots; s++) {
                const auto y = static_cast<int16_t>(140 + 12 * (s + 6 * (p - 1)));
                for (int16_t x = 280; x < 340; x++) {
                    world::worldSet(x, y, 0);
                }
                state.shotX[p][s] = 300;
                state.shotY[p][s] = y;
                state.shotDir[p][s] = 2;
            }
        }

        state.baseX = {0, 100, 900};
        state.baseY = {0, 450, 450};
        rounds::matchStats = {};
        for (int p = 1; p <= 2; p++) {
            rounds::matchStats.alive[p] = true;
            state.energy[p] = state.shield[p] = 11400;
            state.energyShown[p] = state.shieldShown[p] = 11400;
            state.moving[p] = true;  // held in the previous frame: this frame steps
            state.digDelay[p] = 0;
            state.fireDelay[p] = 0;
        }
        state.tankX = {0, 200, 800};
        state.tankY = {0, 100, 100};
        state.tankDir = {0, 2, 6};
        state.roundEndCountdown = -1;

        for (int i = 0; i < rounds::burstSlots; i++) {
            weapons::startBurst(state, static_cast<int16_t>(420 + 20 * (i % 10)),
                                static_cast<int16_t>(300 + 40 * (i / 10)), 24, 40);
        }
        for (int i = 0; i < 4; i++) {
            weapons::updateBursts(state);  // spread the particles
        }

        keyboard::keyDown.fill(0);
        for (uint16_t key :
             {keyboard::keyAssignment.fireKey[1], keyboard::keyAssignment.rightKey[1],
              keyboard::keyAssignment.fireKey[2], keyboard::keyAssignment.leftKey[2]}) {
            keyboard::keyDown[key] = 1;
        }

        worldSnapshot.assign(world::worldBase(), world::worldBase() + world::worldBytes);
        stateSnapshot = state;
        statsSnapshot = rounds::matchStats;
    }

    void restore() {
        std::memcpy(world::worldBase(), worldSnapshot.data(), world::worldBytes);
        state = stateSnapshot;
        rounds::matchStats = statsSnapshot;
    }

    PlayMachine machine;
    rounds::RoundState state;
    rounds::RoundState stateSnapshot;
    rounds::MatchStats statsSnapshot;
    std::vector<uint8_t> worldSnapshot;
};

void worstCaseFrame(benchmark::State& bench) {
    Battle battle;
    int shots = 0, particles = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        battle.restore();
        bench.ResumeTiming();
        play::runFrame(battle.state);
        benchmark::ClobberMemory();
    }
    // What the frame really had to do, so a change of fixture cannot go unnoticed.
    battle.restore();
    for (int p = 1; p <= 2; p++) {
        for (int s = 1; s <= rounds::shotSlots; s++) {
            shots += battle.state.shotX[p][s] != -1;
        }
    }
    for (int i = 1; i <= battle.state.burstsInUse; i++) {
        particles += battle.state.bursts[i].active ? battle.state.bursts[i].count : 0;
    }
    play::runFrame(battle.state);
    bench.counters["shots"] = shots;
    bench.counters["particles"] = particles;
    bench.counters["metersDug"] = rounds::matchStats.metersDug[1] + rounds::matchStats.metersDug[2];
}
BENCHMARK(worstCaseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
