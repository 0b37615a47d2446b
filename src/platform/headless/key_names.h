// The names scripts and the --hold option give to keys, and the keys that type characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/pc_keys.h"

namespace platform::headless {

// `Esc`, `F1`..`F12`, `Enter`, `KpEnter`, `Space`, `Tab`, `Backspace`, `LCtrl`, `RCtrl`, `LAlt`,
// `RAlt`, `LShift`, `RShift`, `Up`, `Down`, `Left`, `Right`, `Kp2`, `Kp4`, `Kp6`, `Kp8`, `A`..`Z`,
// `0`..`9`; upper or lower case alike.
std::optional<pc::PcKey> keyNamed(std::string_view name);

// The key that types `character` without Shift on the US layout: letters (either case), digits,
// space and the unshifted punctuation.
std::optional<pc::PcKey> keyTyping(char character);

// The list of names, for error messages and the usage text.
std::string keyNameList();

}  // namespace platform::headless
