// Turns what the emulated video card shows into a 640 x 400 picture.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "pc/video_card.h"

namespace platform {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 400;

// Glyphs are this many pixels wide, so a picture line changes in pieces of it.
inline constexpr int cellWidth = 8;

// The cells of one picture line that changed: bit c % 64 of word c / 64 for the cell whose
// pixels start at c * cellWidth.
struct ChangedCells {
    std::array<uint64_t, 2> bits{};

    bool any() const { return (bits[0] | bits[1]) != 0; }
    bool has(int cell) const { return (bits[cell >> 6] >> (cell & 63)) & 1; }
    void add(int cell) { bits[cell >> 6] |= uint64_t{1} << (cell & 63); }
    static ChangedCells all() { return ChangedCells{{~uint64_t{0}, ~uint64_t{0}}}; }
    ChangedCells operator|(const ChangedCells& o) const {
        return ChangedCells{{bits[0] | o.bits[0], bits[1] | o.bits[1]}};
    }
    bool operator==(const ChangedCells&) const = default;
};

// Bytes R, G, B, A per pixel, row by row from the top-left corner.
using ScreenImage = std::array<uint8_t, screenWidth * screenHeight * 4>;

// Where the 8-bit channels lie in a 32-bit pixel.
struct PixelFormat {
    uint8_t redShift, greenShift, blueShift;
    uint32_t alphaMask;  // set in every pixel
    bool operator==(const PixelFormat&) const = default;
};

// The format whose pixels, stored in memory, are the bytes R, G, B, A.
inline constexpr PixelFormat rgbaBytes = std::endian::native == std::endian::little
                                             ? PixelFormat{0, 8, 16, 0xFF000000u}
                                             : PixelFormat{24, 16, 8, 0x000000FFu};

// Everything besides the memory that the picture depends on, apart from the cursor position.
struct PictureRegisters {
    uint8_t mode, crtcRows, crtcLines, cursorStart, cursorEnd, modeControl;
    bool blink, display;
    std::array<uint8_t, 48> colours;
    bool operator==(const PictureRegisters&) const = default;
};
PictureRegisters pictureRegistersOf(const pc::VideoCard& video);

// Whether blinking characters are visible at `micros` (the adapter's blink rate).
bool blinkVisibleAt(uint64_t micros);
// The first moment after `micros` at which the blink phase turns.
uint64_t nextBlinkChange(uint64_t micros);
// Whether the picture depends on the blink phase: blinking cells or a cursor on a shown row.
bool blinkMatters(const pc::VideoCard& video);

// Keeps the picture in pixels of one format and repaints only the character cells that look
// different since the last paint, which is what a window showing every frame needs.
class ScreenPainter {
  public:
    explicit ScreenPainter(PixelFormat format);

    // `blinkVisible`: the phase of attribute blinking (ignored when blinking is off). True when
    // any pixel changed; changes() then tells which cells of which lines did.
    bool paint(const pc::VideoCard& video, bool blinkVisible);
    // The next paint redoes every pixel.
    void invalidate() { valid_ = false; }

    PixelFormat format() const { return format_; }
    // screenWidth x screenHeight pixels, row by row.
    const uint32_t* pixels() const { return pixels_.data(); }
    // One per picture line, from the last paint.
    const std::vector<ChangedCells>& changes() const { return changes_; }

  private:
    // How one picture line falls on the character rows.
    struct Line {
        int16_t row;      // -1: below the rows shown, black
        int16_t fontRow;  // -1: no glyph pixels on this line
        bool cursor;      // within the cursor's scan lines
    };
    void relayout(const pc::VideoCard& video);
    uint32_t colourPixel(pc::DacColor c) const;

    PixelFormat format_;
    bool valid_ = false;
    PictureRegisters registers_{};
    std::array<uint32_t, 16> palette_{};
    std::array<Line, screenHeight> lines_{};
    int rows_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> looks_;  // per cell shown: what it showed at the last paint
    std::array<uint8_t, pc::VideoCard::memorySize> memory_{};  // what the looks were taken from
    bool hidingBlinking_ = false;                              // at the last paint
    int cursorRow_ = -1;                                       // where it was drawn; -1: nowhere
    std::vector<ChangedCells> changes_;
    std::vector<int16_t> rowStarts_;  // each row's first line; one more for the end
};

// The whole picture in bytes R, G, B, A.
void renderScreen(const pc::VideoCard& video, bool blinkVisible, ScreenImage& image);

// The 8 x 16 glyphs in code page 437 order, converted at build time; the block and shade
// characters are drawn from their fixed patterns, not taken from a font.
extern const std::array<std::array<uint8_t, 16>, 256> cp437Font;

}  // namespace platform
