// The key-down table kept by the game's own keyboard interrupt handler during a match.
#pragma once

#include <array>
#include <cstdint>

namespace keyboard {

// One byte per scan code 0..127, non-zero while the key is held. Written only by the handler
// (and cleared by installKeyboard); the play loop reads single entries without locking.
using KeyDownTable = std::array<uint8_t, 128>;
extern KeyDownTable keyDown;

// Scan codes per player, indexed 1..2 (element 0 unused): read keyDown[keyAssignment.fireKey[p]].
struct KeyAssignment {
    std::array<uint16_t, 3> fireKey, upKey, downKey, rightKey, leftKey;
};
extern const KeyAssignment keyAssignment;

// Blue's extra down key (S, scan code 31). The instructions promise "<S> down" while the table
// gives X; both steer Blue down, so the steering reads Blue's down key as
//   keyDown[keyAssignment.downKey[1]] || keyDown[blueAlternateDownKey]
// and Green's as keyDown[keyAssignment.downKey[2]] alone.
inline constexpr uint16_t blueAlternateDownKey = 31;

// Other keys the play loop reads.
inline constexpr uint8_t escKey = 1;
inline constexpr uint8_t soundOnKey = 59;   // F1
inline constexpr uint8_t soundOffKey = 60;  // F2
inline constexpr uint8_t markerKey = 3;     // the 2 key of the top row

// Replaces interrupt vector 9 for the length of a match; nothing typed meanwhile reaches the
// BIOS. removeKeyboard puts the saved vector back and does nothing when not installed, so the
// program's end may always call it.
void installKeyboard();
void removeKeyboard();
bool keyboardInstalled();
// The vector-9 handler: one byte from port 60h per interrupt (two for an F0h prefix).
void keyboardInterrupt();

}  // namespace keyboard
