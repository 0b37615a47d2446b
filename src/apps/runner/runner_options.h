// The command line of zirkovad-headless.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "apps/runner/session.h"

namespace runner {

struct RunnerOptions {
    std::string scriptPath;
    std::string outDir;
    SessionOptions session;
    std::string frameHashesPath;  // empty: none written
    std::string fieldHashesPath;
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
