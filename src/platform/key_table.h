// Physical keys, named by their USB HID usage (keyboard page), to the PC keyboard's set-1 codes.
// Every backend reaches the table through the usage: SDL's scancodes are these usages, and a
// browser's key codes name them.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/pc_keys.h"

namespace platform {

// Usages of the keyboard page run below this.
inline constexpr int hidUsageCount = 0x100;

// The PC key at this position of the keyboard, if the PC has one there.
std::optional<pc::PcKey> pcKeyForHidUsage(int usage);

}  // namespace platform
