// The key-down table kept by the game's own keyboard interrupt handler during a match.
#pragma once

#include <array>
#include <cstdint>

namespace keyboard {

using KeyDownTable = std::array<uint8_t, 128>;
extern KeyDownTable keyDown;

struct KeyAssignment {
    std::array<uint16_t, 3> fireKey, upKey, downKey, rightKey, leftKey;
};
extern const KeyAssignment keyAssignment;

// Blue's extra down key (S), so the instructions' "<S> down" is true as well as X.
inline constexpr uint16_t blueAlternateDownKey = 31;

void installKeyboard();
void removeKeyboard();
bool keyboardInstalled();
void keyboardInterrupt();

}  // namespace keyboard
