/*
 * Declares the window's command-line options and turns the arguments into window options, a
 * request for help or the version, or a usage error. One table of rules serves both the parser and
 * the help text, so an option added there reaches both. The synopsis in windowUsage() is written
 * by hand and has to be changed along with it.
 */
#include "apps/window/window_options.h"

#include <vector>

#include "apps/common/common_options.h"
#include "apps/common/network_options.h"
#include "apps/common/option_reader.h"

namespace window {

namespace {

const std::vector<apps::OptionRule>& optionRules() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<apps::OptionRule> rules = [] {
        std::vector<apps::OptionRule> list = apps::computerOptions(false);
        list.push_back({"--host", "[PORT]",
                        "play over the network as Blue; tells the addresses, the port (default "
                        "4717, UDP) and a join code for the other player"});
        list.push_back(
            {"--join", "HOST[:PORT] CODE", "play over the network as Green with the host's code"});
        list.push_back(apps::noPortMappingOption);
        list.push_back(apps::helpOption);
        list.push_back(apps::versionOption);
        return list;
    }();
    return rules;
}

}  // namespace

std::string windowUsage() {
    return "usage: zirkovad [--computer green|blue [--level easy|normal|hard]]\n"
           "       zirkovad --host [PORT] [--no-port-mapping]\n"
           "       zirkovad --join HOST[:PORT] CODE\n"
           "Options take their values as --name VALUE or --name=VALUE, each option once.\n" +
           apps::optionHelp(optionRules());
}

namespace {

// The network choice is read first because the computer's choice is read with it at hand. The
// first error ends the reading, so the user sees one message at a time.
apps::CommandLine<WindowOptions> optionsGiven(const apps::GivenOptions& given) {
    WindowOptions options;
    if (std::optional<std::string> error = apps::readNetworkChoice(given, options.network)) {
        return UsageError{*error};
    }
    if (const std::optional<std::string> error =
            apps::readComputerChoice(given, options.network, options.computer)) {
        return UsageError{*error};
    }
    return options;
}

}  // namespace

apps::CommandLine<WindowOptions> parseWindowOptions(int argc, const char* const* argv) {
    return apps::readCommandLine(argc, argv, optionRules(), optionsGiven);
}

}  // namespace window
