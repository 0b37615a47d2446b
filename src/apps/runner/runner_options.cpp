/*
 * Turns the arguments of zirkovad-headless into a RunnerOptions or into a usage error, and writes
 * the usage text. One table of rules serves both the reading and the help, so an option has to be
 * in that table and then be handled in optionsGiven or in one of the shared readers it calls.
 * parseArguments hands the table and optionsGiven to the common command-line reader. Options that
 * are not given keep the defaults that the option structs declare. The table and the script help
 * are built on first use and then kept.
 */
#include "apps/runner/runner_options.h"

#include <filesystem>
#include <limits>
#include <string_view>

#include "apps/common/common_options.h"
#include "apps/common/option_reader.h"
#include "apps/common/parse_number.h"
#include "platform/headless/key_names.h"
#include "platform/headless/pad_script.h"
#include "platform/headless/script.h"

namespace runner {

using apps::parseNumber;

namespace {

// Splits the list at its commas and looks up each name, keeping order and repeats. "LCtrl,LAlt"
// has its comma at 5: the first pass takes "LCtrl" and drops 6 characters, the second finds no
// comma, takes "LAlt" and returns both keys. The first unknown name goes into `bad` and the keys
// found so far are dropped. An empty list or a trailing comma leads to a lookup of an empty name.
std::optional<std::vector<pc::PcKey>> parseKeyList(std::string_view list, std::string& bad) {
    std::vector<pc::PcKey> keys;
    while (true) {
        // Without a comma this is npos, and substr(0, npos) takes all that is left, so the last
        // name needs no case of its own.
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const std::optional<pc::PcKey> key = platform::headless::keyNamed(name);
        if (!key) {
            bad = std::string(name);
            return std::nullopt;
        }
        keys.push_back(*key);
        // This has to come before the prefix is removed: npos + 1 wraps to 0, which would remove
        // nothing and read the last name again without end.
        if (comma == std::string_view::npos) {
            return keys;
        }
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

namespace {

// The options and their help, made once: some help names the script's bounds.
const std::vector<apps::OptionRule>& optionRules() {
    // Made before the rules that use it, and as a static destroyed after them, so the text is
    // there for as long as they are.
    static const std::string scriptHelp =
        "the script: wait N, press KEY, release KEY, tap KEY, type TEXT, focus-lost, dump NAME, "
        "expect-exit; gamepads: pad-add N, pad-remove N, pad-press N BUTTON, pad-release N "
        "BUTTON, pad-tap N BUTTON, pad-axis N AXIS VALUE (N 1..16); lines of at most " +
        std::to_string(platform::headless::maxScriptLineBytes) + " bytes, and " +
        std::to_string(platform::headless::maxScriptTicks) + " ticks (about a week) in all";
    // A lambda that runs once fills the list, because the entries depend on the build and some are
    // appended from shared tables. The order here is the order handed to the help.
    static const std::vector<apps::OptionRule> rules = [] {
        std::vector<apps::OptionRule> list = {
            {"--script", "FILE", scriptHelp},
            {"--out", "DIR", "where dumps go (made if missing)"},
            {"--seed", "N",
             "seed of the game's random generator (default 1, so the same script gives the "
             "same run)"},
            {"--adapter", "CODE",
             "what adapter detection finds: 1 CGA, 2 MCGA, 3 EGA, 4 EGA 64K, 8 AT&T 400-line, "
             "9 VGA (default), -2 none"},
            {"--memory-limit", "BYTES",
             "free memory at start (default 589824; below 262144 the World cannot be "
             "allocated)"},
            {"--hold", "KEY,KEY...", "keys already held at start, e.g. LCtrl,LAlt"},
            {"--frame-hashes", "FILE",
             "one line per frame of play: ROUND FRAME HASH, the hash (16 hex digits) of the "
             "game state after the frame"},
            {"--field-hashes", "FILE",
             "the same state part by part, to tell what differs (another file than the frame "
             "hashes')"},
        };
#if ZIRKOVAD_NETWORK
        // Only a build with network play puts these in the table; the synopsis in usageText and
        // the branches in optionsGiven stand under the same condition and have to change together
        // with them.
        list.push_back({"--host", "[PORT]",
                        "network play as Blue: writes code=CODE on standard error, waits up to a "
                        "minute for the other player (default port 4717), then runs with the "
                        "script's keys for Blue; the frame hashes are those both games "
                        "confirmed"});
        list.push_back(
            {"--join", "HOST[:PORT] CODE", "network play as Green, with the host's seed"});
        list.push_back(apps::noPortMappingOption);
        list.push_back({"--desync-at", "ROUND:FRAME",
                        "for testing: this side's World changes after that frame (as the frame "
                        "hashes number them), which the other side must notice"});
#endif
        for (const apps::OptionRule& rule : apps::computerOptions(true)) {
            list.push_back(rule);
        }
        list.push_back(apps::helpOption);
        list.push_back(apps::versionOption);
        return list;
    }();
    return rules;
}

// Two names for one file would interleave both kinds of lines in it.
bool sameFile(const std::string& a, const std::string& b) {
    // The file system knows best, as it also sees through links, but it can only answer for files
    // that exist. On a first run the dumps of hashes usually do not, so the paths are compared
    // next.
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    // Resolves the part of the path that exists and tidies the rest as text. With neither file
    // there yet, "a.txt" and "./a.txt" both become a.txt in the current directory and count as one
    // file.
    const auto resolved = [&error](const std::string& path) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    };
    const std::filesystem::path left = resolved(a);
    const std::filesystem::path right = resolved(b);
    return error ? a == b : left == right;
}

}  // namespace

// The synopsis and the exit statuses are written by hand, while the option help and the names of
// keys, buttons and axes come from their tables. A new option therefore needs a change in the
// synopsis too, and 64, 73 and 124 must stay equal to the constants in runner_main.h.
std::string usageText() {
    return "usage: zirkovad-headless --script FILE --out DIR [--seed N] [--adapter CODE]\n"
           "                         [--memory-limit BYTES] [--hold KEY,KEY...]\n"
           "                         [--frame-hashes FILE] [--field-hashes FILE]\n"
#if ZIRKOVAD_NETWORK
           "                         [--host [PORT] [--no-port-mapping] |\n"
           "                          --join HOST[:PORT] CODE]\n"
#endif
           "                         [--computer green|blue | --computer-both]\n"
           "                         [--level easy|normal|hard]\n"
           "Runs ZIRKOVAD on a virtual clock with the key events of FILE; `dump NAME` lines\n"
           "write DIR/NAME.txt and DIR/NAME.png. Prints the exit report, then exit=N; when\n"
           "the script ends first, the runner stops the program and prints only exit=stopped.\n"
           "Options take their values as --name VALUE or --name=VALUE, each option once.\n" +
           apps::optionHelp(optionRules()) + "Keys: " + platform::headless::keyNameList() +
           "\n"
           "Pad buttons: " +
           platform::headless::padButtonNameList() +
           "\nPad axes: " + platform::headless::padAxisNameList() +
           " (sticks -32768..32767, negative left or up; triggers 0..32767)\n"
           "Exit status: the program's (0 quit, 1 unexpected stop, 2 unsupported adapter,\n"
           "3 not enough memory); 0 when the script ended first; 124 when the program did\n"
           "not end after expect-exit; 64 bad arguments or script; 73 a dump not written.\n";
}

namespace {

// Builds the options from what the common reader found and stops at the first error. Paths are
// fetched by name, single values are converted in the loop, and the network and computer choices
// are left to shared readers.
apps::CommandLine<RunnerOptions> optionsGiven(const apps::GivenOptions& given) {
    RunnerOptions options;
    options.scriptPath = given.value("--script");
    options.outDir = given.value("--out");
    options.frameHashesPath = given.value("--frame-hashes");
    options.fieldHashesPath = given.value("--field-hashes");
    // An empty path means that no such file is written, so two options left out must not be taken
    // for the same file.
    if (!options.frameHashesPath.empty() && !options.fieldHashesPath.empty() &&
        sameFile(options.frameHashesPath, options.fieldHashesPath)) {
        return UsageError{"--frame-hashes and --field-hashes: two files, not one"};
    }
    // Going in the order given makes the error name the first bad value on the command line. Names
    // without a branch here, such as --script or --host, pass through untouched.
    for (const apps::GivenOption& option : given.inOrder()) {
        const std::string_view name = option.name;
        // An option may come without a value, and then there is no element 0 to read.
        const std::string value = option.values.empty() ? "" : option.values[0];
        const std::string shown = std::string(name) + " \"" + value + "\"";
        if (name == "--seed") {
            const auto seed = parseNumber<uint64_t>(value);
            if (!seed) {
                return UsageError{shown + ": not a whole number from 0 to 2^64-1"};
            }
            options.session.seed = *seed;
        } else if (name == "--adapter") {
            // Only the range of int16_t is checked here. A code that the help does not list, such
            // as 5, is passed on to the session as it is.
            const auto code = parseNumber<int16_t>(value);
            if (!code) {
                return UsageError{shown + ": not a whole number from -32768 to 32767"};
            }
            options.session.adapter = *code;
        } else if (name == "--memory-limit") {
            // The type sets the limit: 4294967295 is accepted and 4294967296 is refused.
            const auto bytes = parseNumber<uint32_t>(value);
            if (!bytes) {
                return UsageError{shown + ": not a whole number of bytes below 4 GiB"};
            }
            options.session.freeMemory = *bytes;
        } else if (name == "--hold") {
            std::string bad;
            const auto keys = parseKeyList(value, bad);
            if (!keys) {
                return UsageError{shown + ": unknown key \"" + bad + "\""};
            }
            options.session.held = *keys;
        }
#if ZIRKOVAD_NETWORK
        else if (name == "--desync-at") {
            // "3:120" has its colon at 1 and gives round 3 and frame 120. Without a colon the
            // frame is set to nothing by hand: colon + 1 would wrap to 0, and "7" would be read as
            // both round 7 and frame 7.
            const size_t colon = value.find(':');
            const std::string_view text = value;
            const auto round = parseNumber<uint16_t>(text.substr(0, colon));
            const auto frame = colon == std::string_view::npos
                                   ? std::nullopt
                                   : parseNumber<uint16_t>(text.substr(colon + 1));
            // Frame 0 is refused, since this option counts frames from 1; round 0 is let through.
            if (!round || !frame || *frame == 0) {
                return UsageError{shown + ": not ROUND:FRAME"};
            }
            // Both fields are int with -1 for "not asked for", a value that no uint16_t can give.
            options.network.desyncRound = *round;
            options.network.desyncFrame = *frame;
        }
#endif
    }
#if ZIRKOVAD_NETWORK
    if (std::optional<std::string> error = apps::readNetworkChoice(given, options.network)) {
        return UsageError{*error};
    }
#endif
    // Runs after the network reader because it is passed the network choice as well. In a build
    // without network play that choice still has its defaults.
    if (const std::optional<std::string> error =
            apps::readComputerChoice(given, options.network, options.session.computer)) {
        return UsageError{*error};
    }
    // Checked last, so a bad value is reported before a missing option. An empty path counts as
    // missing.
    if (options.scriptPath.empty() || options.outDir.empty()) {
        return UsageError{"--script and --out are required"};
    }
    return options;
}

}  // namespace

apps::CommandLine<RunnerOptions> parseArguments(int argc, const char* const* argv) {
    return apps::readCommandLine(argc, argv, optionRules(), optionsGiven);
}

}  // namespace runner
