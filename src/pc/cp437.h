// Code page 437 characters the screens draw.
#pragma once

#include <cstdint>

namespace pc::cp437 {

// These are single code page 437 bytes, the form Console::writeChar takes, not Unicode code
// points; the glyph beside each value only shows its shape.
inline constexpr uint8_t boxVertical = 0xB3;     // │
inline constexpr uint8_t boxHorizontal = 0xC4;   // ─
inline constexpr uint8_t boxTopLeft = 0xDA;      // ┌
inline constexpr uint8_t boxTopRight = 0xBF;     // ┐
inline constexpr uint8_t boxBottomLeft = 0xC0;   // └
inline constexpr uint8_t boxBottomRight = 0xD9;  // ┘
inline constexpr uint8_t middleDot = 0xFA;       // ·
// Written in decimal from here on: 176 is B0h, 219 is DBh.
inline constexpr uint8_t lightShade = 176;       // ░
inline constexpr uint8_t mediumShade = 177;      // ▒
inline constexpr uint8_t leftHalfBlock = 221;    // ▌
inline constexpr uint8_t fullBlock = 219;        // █

}  // namespace pc::cp437
