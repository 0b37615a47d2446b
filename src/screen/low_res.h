// The 160 x 100, 16-colour picture made from 80 x 100 text cells.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc.h"

namespace screen {

// Declares the shared state and the drawing primitives of the low-resolution picture. Drawing code
// calls enterLowRes, paints by plotPixel or straight into the text cells, and calls leaveLowRes
// before it writes text again; lowRes.adapter also decides which colour the play panels get.
struct LowResScreen {
    bool modeActive = false;
    pc::AdapterCode adapter = 0;
    uint16_t videoSegment = 0;
    uint8_t blinkBit = 0;
};

extern LowResScreen lowRes;

struct PaletteEntry {
    uint8_t red, green, blue;
};
extern const std::array<PaletteEntry, 16> lowResPalette;
extern const std::array<uint8_t, 16> vgaPaletteRegister;

pc::AdapterCode detectAdapter();
void enterLowRes();
void leaveLowRes();
uint8_t readPixel(uint8_t x, uint8_t y);
void plotPixel(uint8_t x, uint8_t y, uint8_t colour);
void setModeControl(bool on);
void writeCrtc(uint8_t reg, uint8_t value);
void setDacColor(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue);
void loadPalette();
void parkLowResCursor();

}  // namespace screen
