// The runner script's gamepad commands, and the names they give to a pad's buttons and axes
// (SDL's own names for them).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/pad_mapper.h"

namespace platform::headless {

// "a", "b", "x", "y" (south, east, west, north), "back", "guide", "start", "leftstick",
// "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1",
// "paddle1".."paddle4", "touchpad"; upper or lower case alike.
std::optional<PadControl> padButtonNamed(std::string_view name);
// "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger".
std::optional<PadAxis> padAxisNamed(std::string_view name);
// The names, for error messages and the usage text.
std::string padButtonNameList();
std::string padAxisNameList();

// Pad numbers a script may use, and which of them are plugged in at the current line.
inline constexpr int maxScriptPads = 16;
using PluggedPads = std::array<bool, maxScriptPads + 1>;

// One command: pad-add N, pad-remove N, pad-press|pad-release|pad-tap N BUTTON,
// pad-axis N AXIS VALUE. Gives what the pad does (pad-tap: a press, then the release one tick
// later), or an error message. Plugging in a pad twice, or using one not plugged in, is an error.
std::variant<std::vector<PadInput>, std::string> parsePadCommand(std::string_view command,
                                                                 std::string_view arguments,
                                                                 PluggedPads& plugged);

}  // namespace platform::headless
