#include "apps/window/network_start.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "apps/runner/frame_hashes.h"
#include "net/connection.h"
#include "net/join_code.h"

namespace window {

const char* const networkUsage =
    "  --host [PORT]            play over the network as Blue; tells the addresses, the port\n"
    "                           (default 4717, UDP) and a join code for the other player\n"
    "  --join HOST[:PORT] CODE  play over the network as Green with the host's code\n";

namespace {

// Fixed names in the current directory: nothing the other side sends chooses a path.
constexpr const char* desyncHashes = "zirkovad-desync.hashes";
constexpr const char* desyncFields = "zirkovad-desync.fields";

int usageError(const std::string& message) {
    std::fprintf(stderr,
                 "zirkovad: %s\nusage: zirkovad [--host [PORT] | --join HOST[:PORT] CODE]\n%s",
                 message.c_str(), networkUsage);
    return 64;
}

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
    net::NetGame* raw = game.get();
    game->setMatchEnded([raw](net::MatchEnd end) {
        if (end == net::MatchEnd::desync) {
            writeDesyncFiles(*raw);
        }
    });
    return game;
}

}  // namespace

std::optional<NetworkStart> startNetwork(int argc, const char* const* argv, uint64_t localSeed,
                                         int& exitStatus) {
    NetworkStart start;
    start.seed = localSeed;
    if (argc <= 1) {
        return start;
    }
    const std::string_view option = argv[1];
    if (option == "--host" && argc <= 3) {
        uint16_t port = net::defaultPort;
        if (argc == 3) {
            const auto parsed = net::parsePort(argv[2]);
            if (!parsed) {
                exitStatus = usageError(std::string("\"") + argv[2] + "\" is not a port");
                return std::nullopt;
            }
            port = *parsed;
        }
        const net::JoinCode code = net::makeJoinCode();
        auto hosted = net::Connection::host(port, code, localSeed);
        if (const std::string* error = std::get_if<std::string>(&hosted)) {
            std::fprintf(stderr, "zirkovad: %s\n", error->c_str());
            exitStatus = 1;
            return std::nullopt;
        }
        std::printf("Waiting for the other player: join code %s, UDP port %u. They start:\n",
                    net::toString(code).c_str(), port);
        for (const std::string& address : net::localAddresses()) {
            std::printf("  zirkovad --join %s:%u %s\n", address.c_str(), port,
                        net::toString(code).c_str());
        }
        std::printf("(with this machine's address as they reach it; F1 starts the match)\n");
        std::fflush(stdout);
        start.mapping = std::make_unique<net::PortMapping>(
            port, [port, code](const net::PortMappingOutcome& outcome) {
                const std::vector<std::string> lines = net::portMappingLines(outcome, port, code);
                const bool joinLine = outcome.state == net::PortMappingOutcome::State::mapped &&
                                      outcome.problem.empty();
                for (const std::string& line : lines) {
                    std::fprintf(joinLine ? stdout : stderr, "%s%s\n",
                                 joinLine ? "" : "zirkovad: ", line.c_str());
                }
                std::fflush(joinLine ? stdout : stderr);
            });
        start.game = makeGame(std::get<std::unique_ptr<net::Connection>>(std::move(hosted)));
        return start;
    }
    if (option == "--join" && argc == 4) {
        const auto where = net::parseHostAndPort(argv[2]);
        const auto code = net::parseJoinCode(argv[3]);
        if (!where || !code) {
            exitStatus = usageError(!where ? std::string("\"") + argv[2] + "\" is not HOST[:PORT]"
                                           : std::string("\"") + argv[3] +
                                                 "\" is not a join code (8 letters and digits)");
            return std::nullopt;
        }
        auto joined = net::Connection::join(*where, *code);
        if (const std::string* error = std::get_if<std::string>(&joined)) {
            std::fprintf(stderr, "zirkovad: %s\n", error->c_str());
            exitStatus = 1;
            return std::nullopt;
        }
        auto connection = std::get<std::unique_ptr<net::Connection>>(std::move(joined));
        start.seed = connection->seed();
        start.game = makeGame(std::move(connection));
        return start;
    }
    exitStatus = usageError("unknown arguments");
    return std::nullopt;
}

}  // namespace window
