#include "apps/runner/runner_options.h"

#include <limits>
#include <string_view>

#include "apps/common/parse_number.h"
#if ZIRKOVAD_NETWORK
#include "net/join_code.h"
#endif
#include "platform/headless/key_names.h"
#include "platform/headless/pad_script.h"
#include "platform/headless/script.h"

namespace runner {

using apps::parseNumber;

namespace {

std::optional<std::vector<pc::PcKey>> parseKeyList(std::string_view list, std::string& bad) {
    std::vector<pc::PcKey> keys;
    while (true) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const std::optional<pc::PcKey> key = platform::headless::keyNamed(name);
        if (!key) {
            bad = std::string(name);
            return std::nullopt;
        }
        keys.push_back(*key);
        if (comma == std::string_view::npos) {
            return keys;
        }
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

// The network's options, where this build has network play.
std::string networkUsage() {
#if ZIRKOVAD_NETWORK
    return "  --host [PORT]         network play as Blue: writes code=CODE on standard error,\n"
           "                        waits up to a minute for the other player (default port\n"
           "                        4717), then runs with the script's keys for Blue; the\n"
           "                        frame hashes are those both games confirmed\n"
           "  --join HOST[:PORT] CODE  network play as Green, with the host's seed\n"
           "  --desync-at ROUND:FRAME  for testing: this side's World changes after that frame\n"
           "                        (as the frame hashes number them), which the other side\n"
           "                        must notice\n";
#else
    return "";
#endif
}

std::string usageText() {
    return "usage: zirkovad-headless --script FILE --out DIR [--seed N] [--adapter CODE]\n"
           "                         [--memory-limit BYTES] [--hold KEY,KEY...]\n"
           "                         [--frame-hashes FILE] [--field-hashes FILE]\n"
           "                         [--host [PORT] | --join HOST[:PORT] CODE]\n"
           "                         [--computer green|blue | --computer-both]\n"
           "                         [--level easy|normal|hard]\n"
           "Runs ZIRKOVAD on a virtual clock with the key events of FILE; `dump NAME` lines\n"
           "write DIR/NAME.txt and DIR/NAME.png. Prints the exit report, then exit=N; when\n"
           "the script ends first, the runner stops the program and prints only exit=stopped.\n"
           "  --script FILE         the script: wait N, press KEY, release KEY, tap KEY,\n"
           "                        type TEXT, focus-lost, dump NAME, expect-exit; gamepads:\n"
           "                        pad-add N, pad-remove N, pad-press N BUTTON,\n"
           "                        pad-release N BUTTON, pad-tap N BUTTON,\n"
           "                        pad-axis N AXIS VALUE (N 1..16); lines of at most " +
           std::to_string(platform::headless::maxScriptLineBytes) +
           "\n"
           "                        bytes, and " +
           std::to_string(platform::headless::maxScriptTicks) +
           " ticks (about a week) in all\n"
           "  --out DIR             where dumps go (made if missing)\n"
           "  --seed N              seed of the game's random generator (default 1, so the\n"
           "                        same script gives the same run)\n"
           "  --adapter CODE        what adapter detection finds: 1 CGA, 2 MCGA, 3 EGA,\n"
           "                        4 EGA 64K, 8 AT&T 400-line, 9 VGA (default), -2 none\n"
           "  --memory-limit BYTES  free memory at start (default 589824; below 262144 the\n"
           "                        World cannot be allocated)\n"
           "  --hold KEY,KEY...     keys already held at start, e.g. LCtrl,LAlt\n"
           "  --frame-hashes FILE   one line per frame of play: ROUND FRAME HASH, the hash\n"
           "                        (16 hex digits) of the game state after the frame\n"
           "  --field-hashes FILE   the same state part by part, to tell what differs\n" +
           networkUsage() + opponent::computerUsage(true) +
           "Keys: " + platform::headless::keyNameList() +
           "\n"
           "Pad buttons: " +
           platform::headless::padButtonNameList() +
           "\nPad axes: " + platform::headless::padAxisNameList() +
           " (sticks -32768..32767, negative left or up; triggers 0..32767)\n"
           "Exit status: the program's (0 quit, 1 unexpected stop, 2 unsupported adapter,\n"
           "3 not enough memory); 0 when the script ended first; 124 when the program did\n"
           "not end after expect-exit; 64 bad arguments or script; 73 a dump not written.\n";
}

std::variant<RunnerOptions, HelpRequested, UsageError> parseArguments(int argc,
                                                                      const char* const* argv) {
    RunnerOptions options;
    bool haveScript = false;  // a second one would silently replace the first
    for (int i = 1; i < argc; i++) {
        std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            return HelpRequested{};
        }
        std::optional<std::string_view> value;
        if (const size_t equals = option.find('='); equals != std::string_view::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
#if ZIRKOVAD_NETWORK
        if (option == "--host") {
            options.network.role = NetworkOptions::Role::host;
            options.network.port = net::defaultPort;
            if (value || (i + 1 < argc && argv[i + 1][0] != '-')) {
                const std::string_view text = value ? *value : std::string_view(argv[++i]);
                const auto port = net::parsePort(text);
                if (!port) {
                    return UsageError{"--host \"" + std::string(text) +
                                      "\": not a port from 1 to 65535"};
                }
                options.network.port = *port;
            }
            continue;
        }
        if (option == "--join") {
            if (value || i + 2 >= argc) {
                return UsageError{"--join needs HOST[:PORT] and CODE"};
            }
            options.network.role = NetworkOptions::Role::join;
            options.network.address = argv[++i];
            options.network.code = argv[++i];
            if (!net::parseHostAndPort(options.network.address)) {
                return UsageError{"--join \"" + options.network.address +
                                  "\": not HOST or HOST:PORT"};
            }
            if (!net::parseJoinCode(options.network.code)) {
                return UsageError{"--join: \"" + options.network.code +
                                  "\" is not a join code (8 letters and digits)"};
            }
            continue;
        }
#endif
        const bool known = option == "--script" || option == "--desync-at" || option == "--out" ||
                           option == "--seed" || option == "--adapter" ||
                           option == "--memory-limit" || option == "--hold" ||
                           option == "--frame-hashes" || option == "--field-hashes";
        if (opponent::isComputerOption(option, true)) {
            std::string_view argument;
            if (opponent::computerOptionTakesValue(option)) {
                if (!value && i + 1 >= argc) {
                    return UsageError{std::string(option) + " needs a value"};
                }
                argument = value ? *value : std::string_view(argv[++i]);
            } else if (value) {
                return UsageError{std::string(option) + " takes no value"};
            }
            if (const std::optional<std::string> error =
                    opponent::applyComputerOption(options.session.computer, option, argument)) {
                return UsageError{*error};
            }
            continue;
        }
        if (!known) {
            return UsageError{"unknown argument \"" + std::string(argv[i]) + "\""};
        }
        if (!value) {
            if (i + 1 >= argc) {
                return UsageError{std::string(option) + " needs a value"};
            }
            value = argv[++i];
        }
        const std::string shown = std::string(option) + " \"" + std::string(*value) + "\"";
        if (option == "--script") {
            if (haveScript) {
                return UsageError{"--script given twice: one script a run"};
            }
            haveScript = true;
            options.scriptPath = *value;
        } else if (option == "--out") {
            options.outDir = *value;
        } else if (option == "--frame-hashes") {
            options.frameHashesPath = *value;
        } else if (option == "--field-hashes") {
            options.fieldHashesPath = *value;
        } else if (option == "--desync-at") {
            const size_t colon = value->find(':');
            const auto round = parseNumber<uint16_t>(value->substr(0, colon));
            const auto frame = colon == std::string_view::npos
                                   ? std::nullopt
                                   : parseNumber<uint16_t>(value->substr(colon + 1));
            if (!round || !frame || *frame == 0) {
                return UsageError{shown + ": not ROUND:FRAME"};
            }
            options.network.desyncRound = *round;
            options.network.desyncFrame = *frame;
        } else if (option == "--seed") {
            const auto seed = parseNumber<uint64_t>(*value);
            if (!seed) {
                return UsageError{shown + ": not a whole number from 0 to 2^64-1"};
            }
            options.session.seed = *seed;
        } else if (option == "--adapter") {
            const auto code = parseNumber<int16_t>(*value);
            if (!code) {
                return UsageError{shown + ": not a whole number from -32768 to 32767"};
            }
            options.session.adapter = *code;
        } else if (option == "--memory-limit") {
            const auto bytes = parseNumber<uint32_t>(*value);
            if (!bytes) {
                return UsageError{shown + ": not a whole number of bytes below 4 GiB"};
            }
            options.session.freeMemory = *bytes;
        } else {
            std::string bad;
            const auto keys = parseKeyList(*value, bad);
            if (!keys) {
                return UsageError{shown + ": unknown key \"" + bad + "\""};
            }
            options.session.held = *keys;
        }
    }
    if (const std::optional<std::string> error =
            opponent::checkComputerChoice(options.session.computer)) {
        return UsageError{*error};
    }
    if (options.session.computer.any() && options.network.role != NetworkOptions::Role::none) {
        return UsageError{"the computer plays on one keyboard, not over the network"};
    }
    if (options.scriptPath.empty() || options.outDir.empty()) {
        return UsageError{"--script and --out are required"};
    }
    return options;
}

}  // namespace runner
