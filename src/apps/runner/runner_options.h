// The command line of zirkovad-headless.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "apps/common/network_options.h"
#include "apps/common/option_reader.h"
#include "apps/runner/session.h"

namespace runner {

// Network play: host (waiting for one player) or join.
struct NetworkOptions : apps::NetworkChoice {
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

using apps::HelpRequested;
using apps::UsageError;
using apps::VersionRequested;

apps::CommandLine<RunnerOptions> parseArguments(int argc, const char* const* argv);

// The usage text, the options' help in aligned columns.
std::string usageText();

}  // namespace runner
