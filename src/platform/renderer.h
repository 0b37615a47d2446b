// Turns what the emulated video card shows into a 640 x 400 picture.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video_card.h"

namespace platform {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 400;

// A DAC intensity 0..63 as 0..255.
inline constexpr uint8_t eightBitIntensity(uint8_t six) {
    return static_cast<uint8_t>((six * 255 + 31) / 63);
}

// Bytes R, G, B, A per pixel, row by row from the top-left corner.
using ScreenImage = std::array<uint8_t, screenWidth * screenHeight * 4>;

// Whether blinking characters are visible at `micros` (the adapter's blink rate).
bool blinkVisibleAt(uint64_t micros);
// The first moment after `micros` at which the blink phase turns.
uint64_t nextBlinkChange(uint64_t micros);
// Whether the picture depends on the blink phase: blinking cells or a cursor on a shown row.
bool blinkMatters(const VideoCard& video);

// `blinkVisible`: the phase of attribute blinking (ignored when blinking is off).
void renderScreen(const VideoCard& video, bool blinkVisible, ScreenImage& image);

// The 8 x 16 glyphs in code page 437 order, converted at build time; the block and shade
// characters are drawn from their fixed patterns, not taken from a font.
extern const std::array<std::array<uint8_t, 16>, 256> cp437Font;

}  // namespace platform
