// The window's command line: who the computer plays, or network play.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "apps/common/network_options.h"
#include "opponent/choice.h"

namespace window {

struct WindowOptions {
    opponent::ComputerChoice computer;
    apps::NetworkChoice network;
};

struct HelpRequested {};
struct VersionRequested {};
struct UsageError {
    std::string message;
};

std::variant<WindowOptions, HelpRequested, VersionRequested, UsageError> parseWindowOptions(
    int argc, const char* const* argv);

std::string windowUsage();

}  // namespace window
