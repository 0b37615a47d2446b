// The window's command line: who the computer plays, or network play.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "apps/common/network_options.h"
#include "apps/common/option_reader.h"
#include "opponent/choice.h"

namespace window {

struct WindowOptions {
    opponent::ComputerChoice computer;
    apps::NetworkChoice network;
};

using apps::HelpRequested;
using apps::UsageError;
using apps::VersionRequested;

apps::CommandLine<WindowOptions> parseWindowOptions(int argc, const char* const* argv);

std::string windowUsage();

}  // namespace window
