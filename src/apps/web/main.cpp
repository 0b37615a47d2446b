// The game on a web page: the browser backend under the emulated PC (with a friend's page over
// the network in front of it when linked), the computer player when the address asks for it, and
// the exit report on the page when the program ends.
#include <cstdio>
#include <string>

#include "apps/common/opponent_choice_of.h"
#include "apps/web/channels.h"
#include "apps/web/online_play.h"
#include "apps/web/page_options.h"
#include "keyboard/pad_layout.h"
#include "net/protocol.h"
#include "opponent/choice.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "platform/web/browser.h"
#include "platform/web/web_backend.h"
#include "play/match.h"
#include "play/state_hash.h"
#include "shell/entry.h"
#include "shell/program_flow.h"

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
    // The address's choice goes before the one kept from the last visit's title.
    char stored[32] = "";
    zw_stored_opponent(stored, sizeof stored);
    const platform::OpponentChoice opponent =
        options.computer
            ? *apps::opponentChoiceOf(*options.computer)
            : platform::opponentFromSetting(stored).value_or(platform::OpponentChoice{});
    // The computer's own choices follow the game's seed, so a match can be played again.
    opponent::ComputerPlayers computers(apps::computerChoiceOf(opponent), keyboard::padLayout(),
                                        seed);
    computers.installInto(backend);
    // Only what the player chose is kept: a computer that gave way to a friend online plays
    // again at the next visit.
    backend.setOpponentChooser(opponent, shell::titleMenuShown,
                               [&computers](const platform::OpponentChoice& choice, bool byPlayer) {
                                   computers.choose(apps::computerChoiceOf(choice));
                                   if (byPlayer) {
                                       zw_store_opponent(platform::opponentSetting(choice).c_str());
                                   }
                               });
    // Online, the frames both pages confirmed are printed, not each page's own guesses.
    web::OnlinePlay online(backend, options.frameHashes ? &printFrameHash : nullptr);
    backend.setFriendPlays([&online] { return online.linked() || zo_online_busy() != 0; });
    pc::Pc machine(online, pc::PcConfig{options.adapter});
    pc::installPc(&machine);
    if (options.frameHashes) {
        play::setFrameObserver(&printFrameHash);
    }
    zo_ready(net::protocolVersion, static_cast<uint32_t>(seed >> 32), static_cast<uint32_t>(seed));
    const shell::RunResult result = shell::runGame(seed);
    online.close();
    play::setFrameObserver(nullptr);
    pc::installPc(nullptr);

    for (const shell::ReportLine& line : result.report) {
        zw_report_line(line.text.c_str(), line.colour);
    }
    zw_report_done();
    return result.exitStatus;
}
