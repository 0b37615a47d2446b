// What the computer player's thinking costs per frame, measured inside whole headless matches of
// the computer against itself: the mean and the worst frame, also as a share of the 54.9 ms tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "apps/runner/session.h"
#include "keyboard/pad_layout.h"
#include "opponent/computer_player.h"
#include "pc/pc.h"
#include "platform/headless/script.h"

namespace {

// Plays whole headless matches with a computer player in both seats and times their polls from
// outside. Each seat's wrapper passes every poll on to its player but records only the first one
// that sees a new tick. After each match both wrappers' sums go into the totals, and their time
// alone, not that of the match, becomes the iteration's time.
constexpr double tickMicros = 1e6 / pc::ticksPerSecond;

// Times the computer's look at each new frame.
class Timed final : public pc::InputSource {
  public:
    Timed(int player, opponent::Level level, uint64_t seed)
        : computer_({player, level, seed, keyboard::padLayout().seats[player]}) {}

    void poll(pc::Pc& pc, std::vector<uint8_t>& bytes) override {
        // The low 16 bits of the tick count, low byte first: bytes 0x34 and 0x12 give 0x1234. Read
        // before the clock starts, so it is not timed.
        const uint16_t tick = static_cast<uint16_t>(pc.biosByte(pc::biosTickCount) |
                                                    pc.biosByte(pc::biosTickCount + 1) << 8);
        const auto start = std::chrono::steady_clock::now();
        computer_.poll(pc, bytes);
        // Further polls within the same tick still reach the player, but counting them would pull
        // the mean down.
        if (tick != lastTick_) {
            lastTick_ = tick;
            const double micros =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            total += micros;
            worst = std::max(worst, micros);
            frames++;
        }
    }

    double total = 0;
    double worst = 0;
    int frames = 0;

  private:
    opponent::ComputerPlayer computer_;
    uint16_t lastTick_ = 0;
};

void thinkPerFrame(benchmark::State& state) {
    const auto level = static_cast<opponent::Level>(state.range(0));
    double total = 0;
    double worst = 0;
    int frames = 0;
    // Starts at 1 for each level, so all levels play the same six seeds.
    uint64_t seed = 1;
    for (auto _ : state) {
        runner::SessionOptions options;
        options.seed = seed++;
        runner::Session session(options);
        Timed blue(1, level, options.seed), green(2, level, options.seed);
        session.backend().addInputSource(blue);
        session.backend().addInputSource(green);
        std::istringstream text("wait 40\ntap F1\n");
        auto script = std::get<platform::headless::Script>(platform::headless::parseScript(text));
        script.expectExit = true;
        session.run(script, [](const std::string&, pc::Pc&, uint64_t) {});
        for (const Timed* player : {&blue, &green}) {
            total += player->total;
            worst = std::max(worst, player->worst);
            frames += player->frames;
        }
        // Manual time is in seconds, the sums in microseconds.
        state.SetIterationTime(1e-6 * (blue.total + green.total));
    }
    state.counters["frames"] = frames;
    state.counters["mean_us"] = total / std::max(frames, 1);
    state.counters["worst_us"] = worst;
    // A worst frame of 549 microseconds gives about 1.
    state.counters["worst_tick_percent"] = 100 * worst / tickMicros;
}

}  // namespace

BENCHMARK(thinkPerFrame)
    ->DenseRange(0, 2)
    ->ArgName("level")
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
