/*
 * Sets up the network side of a game before the window opens, as host, as joiner or not at all.
 * The host makes a join code, opens its port, prints the commands the other player can type and
 * may start a port mapping that reports later through a callback; the joiner connects and takes
 * over the host's seed. Both wrap their connection in a game that prints notices on stderr and
 * writes its match log to files when the two sides differ.
 */
#include "apps/window/network_start.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "apps/runner/frame_hashes.h"
#include "net/connection.h"
#include "net/join_code.h"

namespace window {

namespace {

// Fixed names in the current directory: nothing the other side sends chooses a path.
constexpr const char* desyncHashes = "zirkovad-desync.hashes";
constexpr const char* desyncFields = "zirkovad-desync.fields";

// Feeds the logged frames of the match through the runner's recorder, which gets one stream for
// hashes and one for fields. Both files are truncated on opening, so a later desync replaces the
// files of an earlier one.
void writeDesyncFiles(const net::NetGame& game) {
    std::ofstream hashes(desyncHashes, std::ios::binary | std::ios::trunc);
    std::ofstream fields(desyncFields, std::ios::binary | std::ios::trunc);
    runner::FrameHashRecorder recorder(&hashes, &fields, false);
    for (const net::NetGame::Confirmed& frame : game.matchLog()) {
        recorder.recordFields(frame.fields, frame.round, frame.frame);
    }
    if (hashes && fields) {
        std::fprintf(stderr, "zirkovad: the frames of the match are in %s and %s\n", desyncHashes,
                     desyncFields);
    } else {
        std::fprintf(stderr, "zirkovad: cannot write %s and %s here\n", desyncHashes, desyncFields);
    }
}

std::unique_ptr<net::NetGame> makeGame(std::unique_ptr<net::Connection> connection) {
    auto game = std::make_unique<net::NetGame>(std::move(connection), nullptr);
    game->setNotice(
        [](const std::string& line) { std::fprintf(stderr, "zirkovad: %s\n", line.c_str()); });
    // The callback is kept by the game itself, so it takes a plain pointer instead of owning the
    // game. The pointer stays good when the unique_ptr is returned, since moving that does not
    // move the game.
    net::NetGame* raw = game.get();
    game->setMatchEnded([raw](net::MatchEnd end) {
        if (end == net::MatchEnd::desync) {
            writeDesyncFiles(*raw);
        }
    });
    return game;
}

}  // namespace

std::optional<NetworkStart> startNetwork(const apps::NetworkChoice& choice, uint64_t localSeed) {
    NetworkStart start;
    // Holds for the host and for one keyboard; only the joiner replaces it.
    start.seed = localSeed;
    if (choice.role == apps::NetworkChoice::Role::host) {
        const uint16_t port = choice.port;
        const net::JoinCode code = net::makeJoinCode();
        auto hosted = net::Connection::host(port, code, localSeed);
        if (const std::string* error = std::get_if<std::string>(&hosted)) {
            std::fprintf(stderr, "zirkovad: %s\n", error->c_str());
            return std::nullopt;
        }
        std::printf("Waiting for the other player: join code %s, UDP port %u. They start:\n",
                    net::toString(code).c_str(), port);
        for (const std::string& address : net::localAddresses()) {
            std::printf("  zirkovad --join %s:%u %s\n", address.c_str(), port,
                        net::toString(code).c_str());
        }
        std::printf("(with this machine's address as they reach it; F1 starts the match)\n");
        // Output to a pipe or file is buffered, and the other player needs the join code now, not
        // when the program ends.
        std::fflush(stdout);
        if (!choice.portMapping) {
            std::fprintf(stderr, "zirkovad: %s\n", net::portMappingOffLine(port).c_str());
        } else {
            // The outcome arrives after this function has returned, so the callback keeps its own
            // copies of the port and the code.
            start.mapping = std::make_unique<net::PortMapping>(
                port, [port, code](const net::PortMappingOutcome& outcome) {
                    const std::vector<std::string> lines =
                        net::portMappingLines(outcome, port, code);
                    // Only a mapping without any problem gives lines for the other player, which
                    // go plain to stdout. A port that was mapped but has a problem noted counts as
                    // a diagnostic: stderr, with the program's prefix.
                    const bool joinLine = outcome.state == net::PortMappingOutcome::State::mapped &&
                                          outcome.problem.empty();
                    for (const std::string& line : lines) {
                        std::fprintf(joinLine ? stdout : stderr, "%s%s\n",
                                     joinLine ? "" : "zirkovad: ", line.c_str());
                    }
                    std::fflush(joinLine ? stdout : stderr);
                });
        }
        start.game = makeGame(std::get<std::unique_ptr<net::Connection>>(std::move(hosted)));
        return start;
    }
    if (choice.role == apps::NetworkChoice::Role::join) {
        // Both parse results are dereferenced unchecked, so the choice must already hold an
        // address and a code that parse.
        auto joined = net::Connection::join(*net::parseHostAndPort(choice.address),
                                            *net::parseJoinCode(choice.code));
        if (const std::string* error = std::get_if<std::string>(&joined)) {
            std::fprintf(stderr, "zirkovad: %s\n", error->c_str());
            return std::nullopt;
        }
        auto connection = std::get<std::unique_ptr<net::Connection>>(std::move(joined));
        // Both sides must play from the same seed, so the connection's replaces the local one; it
        // is read before the connection is moved into the game.
        start.seed = connection->seed();
        start.game = makeGame(std::move(connection));
        return start;
    }
    // Neither host nor joiner: no game and no mapping, just the local seed. This is a success,
    // unlike the nullopt returned for errors.
    return start;
}

}  // namespace window
