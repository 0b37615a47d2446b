// The command line of zirkovad-headless.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "apps/runner/session.h"

namespace runner {

// Network play: host (waiting for one player) or join.
struct NetworkOptions {
    enum class Role : uint8_t { none, host, join } role = Role::none;
    uint16_t port = 0;     // host: the port listened on
    std::string address;   // join: HOST[:PORT]
    std::string code;      // join: the code the host gave
    int desyncRound = -1;  // testing: this side's game changes after this frame
    int desyncFrame = -1;
};

struct RunnerOptions {
    std::string scriptPath;
    std::string outDir;
    SessionOptions session;
    std::string frameHashesPath;  // empty: none written
    std::string fieldHashesPath;
    NetworkOptions network;
};

struct HelpRequested {};

struct UsageError {
    std::string message;
};

std::variant<RunnerOptions, HelpRequested, UsageError> parseArguments(int argc,
                                                                      const char* const* argv);

// The usage text, one option a line.
std::string usageText();

}  // namespace runner
