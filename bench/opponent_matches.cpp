// Whole headless matches with the computer player, for its win rates and match lengths:
//   opponent_matches BLUE GREEN FIRST_SEED COUNT [MINUTES]
// where BLUE and GREEN are easy, normal, hard or one of the scripted players (idle, sitter,
// digout, random, beginner). A match still running MINUTES (default 60) of game time after it
// started counts as nobody's. One line per match: seed, winner (blue, green or none), rounds won
// each, frames played, the frame the tanks first came into each other's view (-1 never), and how
// each round ended (E a tank ran out of energy, S it was shot).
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
#include "support/scripted_players.h"

namespace {

struct Watch {
    scripted::ScriptedPlayer* scripts[3] = {};
    opponent::ComputerPlayer* computers[3] = {};
    int traceEvery = 0;  // frames between lines on stderr; 0 none
    int frames = 0;
    int firstSight = -1;
    std::string endings;
    bool alive[3] = {true, true, true};
};

void observe(const rounds::RoundState& state, int, int, void* context) {
    Watch& watch = *static_cast<Watch*>(context);
    watch.frames++;
    if (watch.traceEvery > 0 && watch.frames % watch.traceEvery == 0) {
        std::fprintf(stderr, "%6d", watch.frames);
        for (int p = 1; p <= 2; p++) {
            std::fprintf(stderr, " | %c (%d,%d) d%d base (%d,%d) e%d s%d", p == 1 ? 'B' : 'G',
                         state.tankX[p], state.tankY[p], state.tankDir[p], state.baseX[p],
                         state.baseY[p], state.energy[p], state.shield[p]);
            if (const opponent::ComputerPlayer* computer = watch.computers[p]) {
                const opponent::Point at = computer->position();
                const opponent::Point goal = computer->brain().goal();
                const auto worldX = [&](int x) {
                    return x - opponent::TerrainMap::origin.x + state.baseX[p];
                };
                const auto worldY = [&](int y) {
                    return y - opponent::TerrainMap::origin.y + state.baseY[p];
                };
                std::fprintf(stderr, " aim %s/%d thinks (%d,%d) goal (%d,%d) keys %d%s",
                             computer->brain().aimName(),
                             static_cast<int>(computer->brain().approach()), worldX(at.x),
                             worldY(at.y), worldX(goal.x), worldY(goal.y),
                             computer->held().direction, computer->held().fire ? "F" : "");
                if (const std::optional<opponent::Point> base = computer->otherBase()) {
                    std::fprintf(stderr, " base? (%d,%d)", worldX(base->x), worldY(base->y));
                }
            }
        }
        std::fprintf(stderr, "\n");
    }
    for (scripted::ScriptedPlayer* script : watch.scripts) {
        if (script != nullptr) {
            script->watch(&state);
        }
    }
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
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: opponent_matches BLUE GREEN FIRST_SEED COUNT [MINUTES]\n");
        return 64;
    }
    const std::string_view players[3] = {"", argv[1], argv[2]};
    const uint64_t first = std::strtoull(argv[3], nullptr, 10);
    const int count = std::atoi(argv[4]);
    const uint64_t minutes = argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 60;
    const pc::SeatLayout keys = keyboard::padLayout();
    std::istringstream text("wait 40\ntap F1\n");
    auto script = std::get<platform::headless::Script>(platform::headless::parseScript(text));
    // Played to the end: the overview then waits for a key that never comes.
    script.expectExit = true;

    for (uint64_t seed = first; seed < first + static_cast<uint64_t>(count); seed++) {
        runner::SessionOptions options;
        options.seed = seed;
        runner::Session session(options);
        session.backend().stopAt(platform::headless::tickToMicros(40) + minutes * 60'000'000);
        std::unique_ptr<pc::InputSource> sources[3];
        Watch watch;
        for (int p = 1; p <= 2; p++) {
            if (auto script = scripted::makeScripted(players[p], p, keys.seats[p],
                                                     static_cast<uint32_t>(seed * 7 + p))) {
                watch.scripts[p] = script.get();
                sources[p] = std::move(script);
            } else if (const auto level = opponent::levelNamed(players[p])) {
                auto computer = std::make_unique<opponent::ComputerPlayer>(
                    opponent::ComputerSettings{p, *level, seed, keys.seats[p]});
                watch.computers[p] = computer.get();
                sources[p] = std::move(computer);
            } else {
                std::fprintf(stderr, "opponent_matches: no player \"%s\"\n", argv[p]);
                return 64;
            }
            session.backend().addInputSource(*sources[p]);
        }
        if (const char* trace = std::getenv("OPPONENT_TRACE")) {
            watch.traceEvery = std::atoi(trace);
        }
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
