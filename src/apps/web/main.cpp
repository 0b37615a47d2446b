// The game on a web page: the browser backend under the emulated PC, the computer player when
// the address asks for it, and the exit report on the page when the program ends.
#include <cstdio>
#include <string>

#include "apps/web/page_options.h"
#include "keyboard/pad_layout.h"
#include "opponent/choice.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "platform/web/browser.h"
#include "platform/web/web_backend.h"
#include "play/match.h"
#include "play/state_hash.h"
#include "shell/entry.h"

namespace {

// ?hashes=1: each frame's hash on the console, for tests that compare the page with the runner.
void printFrameHash(const rounds::RoundState& state, int round, int frame, void*) {
    std::printf("hash %s\n", play::frameHashLine(round, frame, play::stateHash(state)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = web::parsePageOptions(argc > 1 ? argv[1] : "");
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        zw_fail(("The address is not one ZIRKOVAD can start with: " + *error).c_str());
        return 64;
    }
    const web::PageOptions& options = std::get<web::PageOptions>(parsed);
    const uint64_t seed = options.seed.value_or(pc::timeOfDaySeed());

    platform::web::WebBackend backend(keyboard::padLayout());
    // The computer's own choices follow the game's seed, so a match can be played again.
    const opponent::ComputerChoice choice = options.computer.value_or(opponent::ComputerChoice{});
    opponent::ComputerPlayers computers(choice, keyboard::padLayout(), seed);
    computers.installInto(backend);
    // Against the computer the person's keys steer the person's tank.
    const int seat = choice.seats[1] ? 1 : choice.seats[2] ? 2 : 0;
    backend.setOpponentChooser(
        platform::OpponentChoice{seat, static_cast<platform::OpponentLevel>(choice.level)},
        [] { return false; }, nullptr);
    pc::Pc machine(backend, pc::PcConfig{options.adapter});
    pc::installPc(&machine);
    if (options.frameHashes) {
        play::setFrameObserver(&printFrameHash);
    }
    const shell::RunResult result = shell::runGame(seed);
    play::setFrameObserver(nullptr);
    pc::installPc(nullptr);

    for (const shell::ReportLine& line : result.report) {
        zw_report_line(line.text.c_str(), line.colour);
    }
    zw_report_done();
    return result.exitStatus;
}
