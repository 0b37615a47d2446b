// The options both programs take: --help, --version and who the computer plays.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/network_options.h"
#include "apps/common/option_reader.h"
#include "opponent/choice.h"

namespace apps {

inline constexpr OptionRule helpOption{"--help", "", "this text (also -h)"};
inline constexpr OptionRule versionOption{"--version", "", "the game's version, for a bug report"};

// --computer green|blue and --level easy|normal|hard; --computer-both where `allowBoth`.
std::vector<OptionRule> computerOptions(bool allowBoth);

// Applies the computer's options; the message for a bad or contradictory one, or for the
// computer asked for in the network play that `network` holds.
std::optional<std::string> readComputerChoice(const GivenOptions& given,
                                              const NetworkChoice& network,
                                              opponent::ComputerChoice& choice);

// "zirkovad 2.0 (network protocol 1)", with the program's name.
std::string versionText(std::string_view program);

}  // namespace apps
