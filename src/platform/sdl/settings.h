// What the window keeps between runs: the volume, the window's size and full screen. A small file
// of `name = value` lines under the user's configuration directory.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sdl/window_size.h"
#include "platform/volume.h"

namespace platform::sdl {

struct Settings {
    int volume = fullVolume;  // percent, in steps of volumeStep
    WindowSize window{0, 0};  // 0 x 0: the size that suits the desktop
    bool fullScreen = false;
    bool operator==(const Settings&) const = default;
};

// The settings a file's text holds; nothing when it is damaged in any way (an unknown or repeated
// name, a value out of range, a line that is no setting, too long a text). Names left out keep
// their defaults.
std::optional<Settings> parseSettings(std::string_view text);
std::string formatSettings(const Settings& settings);

// $XDG_CONFIG_HOME/zirkovad/settings, or ~/.config/zirkovad/settings; empty when neither is known.
std::string settingsPath();

// The file's settings; the defaults when there is none, or, with one line on `warnings`, when it
// cannot be read or is damaged. Only a regular file is read, and only its first few kilobytes.
Settings loadSettings(const std::string& path, std::FILE* warnings);
// Replaces the file as a whole (a new file renamed over the old), so a crash meanwhile leaves
// the old one or the new one. False, with one line on `warnings`, when it could not.
bool saveSettings(const std::string& path, const Settings& settings, std::FILE* warnings);

}  // namespace platform::sdl
