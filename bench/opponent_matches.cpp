// Whole headless matches with the computer player, for its win rates and match lengths:
//   opponent_matches BLUE GREEN FIRST_SEED COUNT
// where BLUE and GREEN are easy, normal, hard or random (a player pressing random keys). One
// line per match: seed, winner (blue, green or none), rounds won each, frames played, the frame
// the tanks first came into each other's view (-1 never), and how each round ended (E a tank ran
// out of energy, S it was shot).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/runner/session.h"
#include "keyboard/pad_layout.h"
#include "opponent/computer_player.h"
#include "pc/pc.h"
#include "platform/headless/script.h"
#include "play/match.h"
#include "rounds/round_state.h"

namespace {

// Presses and releases its tank's keys at random, a few changes a second.
class RandomKeys final : public pc::InputSource {
  public:
    RandomKeys(const pc::SeatKeys& keys, uint32_t seed) : keys_(keys), state_(seed | 1) {}

    void poll(pc::Pc& pc, std::vector<uint8_t>& bytes) override {
        const uint16_t tick = pc.biosByte(pc::biosTickCount);
        if (tick == lastTick_ || pc::biosReadsKeyboard(pc)) {
            return;
        }
        lastTick_ = tick;
        if (next() % 6 != 0) {
            return;
        }
        const uint8_t all[5] = {keys_.up, keys_.down, keys_.left, keys_.right, keys_.fire};
        for (int i = 0; i < 5; i++) {
            const bool wanted = next() % 3 == 0;
            if (wanted != down_[i]) {
                down_[i] = wanted;
                bytes.push_back(wanted ? all[i] : static_cast<uint8_t>(all[i] | 0x80));
            }
        }
    }

  private:
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    pc::SeatKeys keys_;
    uint32_t state_;
    uint16_t lastTick_ = 0;
    bool down_[5] = {};
};

struct Watch {
    int frames = 0;
    int firstSight = -1;
    std::string endings;
    bool alive[3] = {true, true, true};
};

void observe(const rounds::RoundState& state, int, int, void* context) {
    Watch& watch = *static_cast<Watch*>(context);
    watch.frames++;
    const int dx = state.tankX[1] - state.tankX[2];
    const int dy = state.tankY[1] - state.tankY[2];
    // In each other's view: within 37 pixels across and 32 up and down of the other's centre.
    if (watch.firstSight < 0 && std::abs(dx) <= 37 && std::abs(dy) <= 32) {
        watch.firstSight = watch.frames;
    }
    for (int p = 1; p <= 2; p++) {
        if (watch.alive[p] && !rounds::matchStats.alive[p]) {
            watch.endings += state.shield[p] <= 1 ? 'S' : 'E';
        }
        watch.alive[p] = rounds::matchStats.alive[p];
    }
    if (state.roundOver) {
        watch.alive[1] = watch.alive[2] = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: opponent_matches BLUE GREEN FIRST_SEED COUNT\n");
        return 64;
    }
    const std::string_view players[3] = {"", argv[1], argv[2]};
    const uint64_t first = std::strtoull(argv[3], nullptr, 10);
    const int count = std::atoi(argv[4]);
    const pc::SeatLayout keys = keyboard::padLayout();
    std::istringstream text("wait 40\ntap F1\n");
    auto script = std::get<platform::headless::Script>(platform::headless::parseScript(text));
    // Played to the end: the overview then waits for a key that never comes. A match still
    // going after an hour of play counts as nobody's.
    script.expectExit = true;

    for (uint64_t seed = first; seed < first + static_cast<uint64_t>(count); seed++) {
        runner::SessionOptions options;
        options.seed = seed;
        runner::Session session(options);
        std::unique_ptr<pc::InputSource> sources[3];
        for (int p = 1; p <= 2; p++) {
            if (players[p] == "random") {
                sources[p] = std::make_unique<RandomKeys>(keys.seats[p],
                                                          static_cast<uint32_t>(seed * 7 + p));
            } else if (const auto level = opponent::levelNamed(players[p])) {
                sources[p] = std::make_unique<opponent::ComputerPlayer>(
                    opponent::ComputerSettings{p, *level, seed, keys.seats[p]});
            } else {
                std::fprintf(stderr, "opponent_matches: no player \"%s\"\n", argv[p]);
                return 64;
            }
            session.backend().addInputSource(*sources[p]);
        }
        Watch watch;
        play::setFrameObserver(&observe, &watch);
        session.run(script, [](const std::string&, pc::Pc&, uint64_t) {});
        play::setFrameObserver(nullptr);
        const auto& wins = rounds::matchStats.wins;
        const char* winner = wins[1] >= 3 ? "blue" : wins[2] >= 3 ? "green" : "none";
        std::printf("%llu %s %d %d %d %d %s\n", static_cast<unsigned long long>(seed), winner,
                    wins[1], wins[2], watch.frames, watch.firstSight,
                    watch.endings.empty() ? "-" : watch.endings.c_str());
        std::fflush(stdout);
    }
    return 0;
}
