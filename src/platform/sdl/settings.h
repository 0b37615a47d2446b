// What the window keeps between runs: the volume, the window's size, full screen and the
// opponent. A small file of `name = value` lines under the user's configuration directory.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/opponent_choice.h"
#include "platform/sdl/window_size.h"
#include "platform/volume.h"

namespace platform::sdl {

struct Settings {
    int volume = fullVolume;  // percent, in steps of volumeStep
    WindowSize window{0, 0};  // 0 x 0: the size that suits the desktop
    bool fullScreen = false;
    OpponentChoice opponent;
    bool operator==(const Settings&) const = default;
};

// A file's settings: each good line is taken; a line that is no setting (an unknown or repeated
// name, a value out of range, no `=`) leaves that setting at its default.
struct ReadSettings {
    Settings settings;
    int badLines = 0;
    int firstBadLine = 0;  // 1-based
    std::string firstBadText;
};
// Nothing when the text is no settings file at all (too long, or with a NUL byte).
std::optional<ReadSettings> parseSettings(std::string_view text);
std::string formatSettings(const Settings& settings);

// $XDG_CONFIG_HOME/zirkovad/settings, or ~/.config/zirkovad/settings; empty when neither is known.
std::string settingsPath();

// The file's settings; the defaults when there is none, or, with one line on `warnings`, when it
// cannot be read or is no settings file; a bad line gives one line naming it. Only a regular file
// is read (a symbolic link to one too), and only its first few kilobytes.
Settings loadSettings(const std::string& path, std::FILE* warnings);
// Replaces the file as a whole (a new file beside it renamed over it), so a crash meanwhile
// leaves the old one or the new one. A symbolic link is kept and its target replaced. False,
// with one line on `warnings` naming what failed and why, when it could not.
bool saveSettings(const std::string& path, const Settings& settings, std::FILE* warnings);

}  // namespace platform::sdl
