/*
 * Parses one gamepad command of a script into the inputs it stands for, or into an error message.
 * The checks run from the general to the particular: command, number of words, pad number, whether
 * the pad is plugged in, then the button or axis. The caller owns the plugged-in table and must
 * pass the same one for successive commands, since pad-add and pad-remove change it for those that
 * follow. Button and axis names are found by position in tables that match the enums, and the same
 * tables supply the lists shown in error messages.
 */
#include "platform/headless/pad_script.h"

#include <cctype>
#include <charconv>

#include "platform/quoted_text.h"

namespace platform::headless {

namespace {

// In the order of PadControl.
constexpr std::array<std::string_view, padButtonCount> buttonNames = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
};
// In the order of PadAxis.
constexpr std::array<std::string_view, 6> axisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

// Gives the position of `name`, which the callers cast straight to an enum value, so a table out
// of step with its enum would name the wrong control.
template <size_t N>
std::optional<size_t> indexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; i++) {
        const std::string_view candidate = names[i];
        if (candidate.size() != name.size()) {
            continue;
        }
        bool same = true;
        for (size_t j = 0; j < name.size() && same; j++) {
            // Only the script's name is lowered, so the table entries must be lower case
            // themselves.
            same = std::tolower(static_cast<unsigned char>(name[j])) == candidate[j];
        }
        if (same) {
            return i;
        }
    }
    return std::nullopt;
}

// The separator goes in front of each name but the first, so none is left at the end.
template <size_t N>
std::string joined(const std::array<std::string_view, N>& names) {
    std::string list;
    for (std::string_view name : names) {
        list += list.empty() ? "" : ", ";
        list += name;
    }
    return list;
}

// Strips leading blanks only; text of nothing but blanks becomes empty, which ends the word loop
// in parsePadCommand.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The whole text must be a decimal number: "12x" fails because parsing stops before the end, and
// so does "+5", as from_chars takes no plus sign. `value` may have been changed even when the
// result is false.
bool parseNumber(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc{} && at == end;
}

}  // namespace

std::optional<PadControl> padButtonNamed(std::string_view name) {
    const std::optional<size_t> at = indexOf(buttonNames, name);
    return at ? std::optional(static_cast<PadControl>(*at)) : std::nullopt;
}

std::optional<PadAxis> padAxisNamed(std::string_view name) {
    const std::optional<size_t> at = indexOf(axisNames, name);
    return at ? std::optional(static_cast<PadAxis>(*at)) : std::nullopt;
}

std::string padButtonNameList() {
    return joined(buttonNames);
}

std::string padAxisNameList() {
    return joined(axisNames);
}

std::variant<std::vector<PadInput>, std::string> parsePadCommand(std::string_view command,
                                                                 std::string_view arguments,
                                                                 PluggedPads& plugged) {
    const bool connection = command == "pad-add" || command == "pad-remove";
    const bool button = command == "pad-press" || command == "pad-release" || command == "pad-tap";
    if (!connection && !button && command != "pad-axis") {
        return "unknown command " + quoted(command) +
               " (pad commands: pad-add, pad-remove, pad-press, pad-release, pad-tap, "
               "pad-axis)";
    }
    std::array<std::string_view, 3> words{};
    size_t count = 0;
    // Words past the third are counted but not stored, so "1 a b c" counts 4 and is refused below
    // rather than cut short. In the last word `space` is npos, and substr then takes all that is
    // left.
    for (std::string_view rest = trimmed(arguments); !rest.empty();) {
        const size_t space = rest.find_first_of(" \t");
        if (count < words.size()) {
            words[count] = rest.substr(0, space);
        }
        count++;
        rest = space == std::string_view::npos ? std::string_view{} : trimmed(rest.substr(space));
    }
    const size_t wanted = connection ? 1 : button ? 2 : 3;
    if (count != wanted) {
        return std::string(command) + (connection ? " needs a pad number"
                                       : button   ? " needs a pad number and a button"
                                                  : " needs a pad number, an axis and a value");
    }
    // The range check must come before `pad` is used as an index. The table has 17 places, so pads
    // 1 to 16 index it directly and place 0 stays unused.
    int pad = 0;
    if (!parseNumber(words[0], pad) || pad < 1 || pad > maxScriptPads) {
        return "pad number " + quoted(words[0]) + " is not 1.." + std::to_string(maxScriptPads);
    }
    const std::string name = "pad " + std::to_string(pad);
    if (command == "pad-add") {
        if (plugged[pad]) {
            return name + " is already plugged in";
        }
        // Changed only after all checks have passed, so a refused command leaves the table as it
        // was.
        plugged[pad] = true;
        return std::vector<PadInput>{{PadInput::Kind::added, pad}};
    }
    // Stands after pad-add, the one command meant for a pad that is not plugged in; all the others
    // need it plugged in.
    if (!plugged[pad]) {
        return name + " is not plugged in (pad-add " + std::to_string(pad) + " first)";
    }
    if (command == "pad-remove") {
        plugged[pad] = false;
        return std::vector<PadInput>{{PadInput::Kind::removed, pad}};
    }
    if (button) {
        const std::optional<PadControl> control = padButtonNamed(words[1]);
        if (!control) {
            return "unknown button " + quoted(words[1]) + " (buttons: " + padButtonNameList() + ")";
        }
        // Both inputs are made up front: a tap gives the two in this order, press and release give
        // one each. No time is attached here, so spacing them is the caller's part.
        const PadInput press{PadInput::Kind::button, pad, *control, true};
        const PadInput release{PadInput::Kind::button, pad, *control, false};
        if (command == "pad-tap") {
            return std::vector<PadInput>{press, release};
        }
        return std::vector<PadInput>{command == "pad-press" ? press : release};
    }
    const std::optional<PadAxis> axis = padAxisNamed(words[1]);
    if (!axis) {
        return "unknown axis " + quoted(words[1]) + " (axes: " + padAxisNameList() + ")";
    }
    // A trigger rests at 0 and moves one way, a stick both ways: -5 is refused for lefttrigger and
    // accepted for leftx. Either range fits int16_t, so the cast below loses nothing.
    const bool trigger = *axis == PadAxis::leftTrigger || *axis == PadAxis::rightTrigger;
    const int lowest = trigger ? 0 : -32768;
    int value = 0;
    if (!parseNumber(words[2], value) || value < lowest || value > 32767) {
        return "axis value " + quoted(words[2]) + " is not " + std::to_string(lowest) + "..32767";
    }
    // The button fields come before the axis fields in PadInput, so south and false merely fill
    // them.
    return std::vector<PadInput>{
        {PadInput::Kind::axis, pad, PadControl::south, false, *axis, static_cast<int16_t>(value)}};
}

}  // namespace platform::headless
