/*
 * Supplies the option rules for a computer player and turns what was given into an
 * opponent::ComputerChoice. The network choice has to be read first, because its role decides
 * whether a computer player is accepted at all. Problems come back as a message, the first one
 * found, and nullopt means the choice can be used.
 */
#include "apps/common/common_options.h"

#include "net/protocol.h"

namespace apps {

std::vector<OptionRule> computerOptions(bool allowBoth) {
    std::vector<OptionRule> rules = {
        {"--computer", "green|blue", "the computer plays that tank (the other is yours)"},
        {"--level", "easy|normal|hard", "how well the computer plays (default normal)"},
    };
    if (allowBoth) {
        rules.push_back({"--computer-both", "", "the computer plays both tanks"});
    }
    return rules;
}

std::optional<std::string> readComputerChoice(const GivenOptions& given,
                                              const NetworkChoice& network,
                                              opponent::ComputerChoice& choice) {
    if (const std::optional<OptionError> both =
            refuseTogether(given, "--computer", "--computer-both")) {
        return both->message;
    }
    // An option that was not given leaves `choice` as the caller passed it. One without a value,
    // such as --computer-both, is handed on with an empty string.
    for (const std::string_view name : {"--computer", "--computer-both", "--level"}) {
        if (const GivenOption* option = given.find(name)) {
            const std::string value = option->values.empty() ? "" : option->values[0];
            if (std::optional<std::string> error =
                    opponent::applyComputerOption(choice, name, value)) {
                return error;
            }
        }
    }
    if (std::optional<std::string> error = opponent::checkComputerChoice(choice)) {
        return error;
    }
    // Tested last, so a bad value is reported before the clash with --host or --join.
    if (choice.any() && network.role != NetworkChoice::Role::none) {
        return "the computer plays on one keyboard, not over the network";
    }
    return std::nullopt;
}

std::string versionText(std::string_view program) {
    return std::string(program) + " " ZIRKOVAD_VERSION " (network protocol " +
           std::to_string(net::protocolVersion) + ")";
}

}  // namespace apps
