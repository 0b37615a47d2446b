/*
 * Maps a pressed key, given as a HID usage, to the action the window takes on it and to whether
 * the PC still gets the key, and holds the help text that describes those keys. The mapping keeps
 * no state, so it depends on the two arguments alone. The help text is written out by hand, so a
 * change to a key's case has to be made in both places.
 */
#include "platform/comfort_keys.h"

namespace platform {

namespace {

constexpr int usageH = 0x0B;
constexpr int usageO = 0x12;
constexpr int usageP = 0x13;
constexpr int usageEnter = 0x28;
constexpr int usageMinus = 0x2D;
constexpr int usageEquals = 0x2E;
constexpr int usageF11 = 0x44;
constexpr int usagePause = 0x48;
constexpr int usageKeypadMinus = 0x56;
constexpr int usageKeypadPlus = 0x57;
constexpr int usageKeypadEnter = 0x58;

}  // namespace

// Alt is looked at for the two Enter keys only. Shift is not passed in, so the = key means louder
// whether it is typed as = or as +.
ComfortKey comfortKeyOf(int usage, bool altHeld) {
    switch (usage) {
        case usagePause:
            return {Comfort::pause, false};
        case usageP:
            return {Comfort::pause, true};
        case usageKeypadPlus:
        case usageEquals:
            return {Comfort::louder, true};
        case usageKeypadMinus:
        case usageMinus:
            return {Comfort::softer, true};
        case usageF11:
            return {Comfort::fullScreen, false};
        case usageEnter:
        case usageKeypadEnter:
            // Enter is a player's key: only with Alt is it the window's.
            return altHeld ? ComfortKey{Comfort::fullScreen, false} : ComfortKey{};
        // H and O are reported whatever is on the screen, so limiting O to the title is up to the
        // caller.
        case usageH:
            return {Comfort::help, true};
        case usageO:
            return {Comfort::opponent, true};
        default:
            return {};
    }
}

const std::vector<std::string>& helpLines() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> lines = {
        "Keys besides the game's own (F2 on the title shows those)",
        "",
        "Pause or P       pause; press it again to go on",
        "- and =          softer and louder (keypad - and + too)",
        "F11, Alt+Enter   full screen on or off",
        "O on the title   the opponent: a second player, or the",
        "                 computer as Green or Blue, easy to hard",
        "H                this help, the game waiting; H to go on",
        "",
        "Network play: zirkovad --host on one machine,",
        "zirkovad --join HOST CODE on the other",
        "More: the README, man zirkovad, zirkovad --help",
    };
    return lines;
}

}  // namespace platform
