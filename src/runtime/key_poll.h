// Keys as the menu sees them, and the poll of the BIOS keyboard service.
#pragma once

#include <cstdint>

namespace runtime {

// Character 1: the character code (0 for keys without one); character 2: the scan code.
struct KeyString {
    uint8_t character;
    uint8_t scanCode;
    friend bool operator==(const KeyString&, const KeyString&) = default;
};

// Both characters 219: no key was waiting.
inline constexpr KeyString noKey{219, 219};

// Asks the BIOS keyboard service whether a key is waiting; if so, reads it. Never waits.
KeyString pollKey();

}  // namespace runtime
