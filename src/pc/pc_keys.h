// Keys of the PC keyboard by their set-1 make codes, and the bytes a press or release sends.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct PcKey {
    uint8_t make;   // 01h..7Fh
    bool extended;  // sent with the E0h prefix (right Ctrl, keypad Enter, the cursor block)
};

inline std::vector<uint8_t> makeBytes(PcKey key) {
    if (key.extended) {
        return {0xE0, key.make};
    }
    return {key.make};
}

inline std::vector<uint8_t> breakBytes(PcKey key) {
    const uint8_t code = static_cast<uint8_t>(key.make | 0x80);
    if (key.extended) {
        return {0xE0, code};
    }
    return {code};
}

// Sent when the keyboard loses track of its keys (focus lost): every key is up.
inline constexpr uint8_t allKeysUp = 0xFF;

}  // namespace pc
