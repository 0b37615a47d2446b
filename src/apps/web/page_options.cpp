/*
 * Turns the query of a web address into page options, or into a message about the first bad value.
 * The loop cuts one pair at a time off the front of the query and passes over names it has no
 * branch for. The computer's seats and level gather in a separate choice that is judged after the
 * loop, since either may come first in the address.
 */
#include "apps/web/page_options.h"

#include "apps/common/parse_number.h"
#include "platform/quoted_text.h"

namespace web {

using apps::parseNumber;

std::variant<PageOptions, std::string> parsePageOptions(std::string_view query) {
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    PageOptions options;
    opponent::ComputerChoice computer;
    bool computerGiven = false;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // From "seed=5&hashes=1" this takes "seed=5" and leaves "hashes=1". Without an "&" the
        // pair is all that remains, and the emptied query ends the loop.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        // A whole address can be long: what the message repeats of it is cut short.
        const std::string shown = std::string(name) + "=" + platform::quoted(value);
        if (name == "seed") {
            options.seed = parseNumber<uint64_t>(value);
            if (!options.seed) {
                return shown + ": not a whole number from 0 to 2^64-1";
            }
        } else if (name == "adapter") {
            const auto code = parseNumber<int16_t>(value);
            if (!code) {
                return shown + ": not a whole number from -32768 to 32767";
            }
            options.adapter = *code;
        } else if (name == "computer") {
            // Clearing the seats lets a later computer= replace an earlier one, and leaves "none"
            // with no seat taken.
            computer.seats = {};
            computerGiven = true;
            if (value != "none" && opponent::applyComputerOption(computer, "--computer", value)) {
                return shown + ": green, blue or none (two players)";
            }
        } else if (name == "level") {
            if (opponent::applyComputerOption(computer, "--level", value)) {
                return shown + ": easy, normal or hard";
            }
        } else if (name == "hashes") {
            if (value != "1" && value != "0") {
                return shown + ": 1 (each frame's hash on the console) or 0";
            }
            options.frameHashes = value == "1";
        }
    }
    // Also refuses computer=none with a level, as no seat is left for the level to apply to.
    if (computer.levelGiven && !computer.any()) {
        return "level needs computer=green or computer=blue";
    }
    // Left unset, the option lets the choice kept from the last visit count; computer=none is set,
    // with no seats, and overrides it.
    if (computerGiven) {
        options.computer = computer;
    }
    return options;
}

}  // namespace web
