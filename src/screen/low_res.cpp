/*
 * Turns colour text mode into a grid of pixels, 160 to a row: each character cell's attribute byte
 * holds two 4-bit colours, and fewer scan lines per row give more rows. enterLowRes sets the mode
 * and notes the adapter in lowRes; setModeControl and loadPalette read that note, so detection
 * must come before them. Pixels are read and written directly in video memory.
 */
#include "screen/low_res.h"

#include <cstring>

#include "pc/console.h"

namespace screen {

LowResScreen lowRes;

const std::array<PaletteEntry, 16> lowResPalette = {{
    {0, 0, 0},
    {0, 0, 45},
    {0, 42, 0},
    {0, 42, 42},
    {46, 0, 0},
    {46, 0, 46},
    {48, 30, 12},
    {38, 38, 38},
    {46, 22, 1},
    {11, 11, 63},
    {0, 63, 0},
    {10, 60, 60},
    {63, 13, 2},
    {25, 25, 25},
    {60, 58, 7},
    {63, 63, 63},
}};

const std::array<uint8_t, 16> vgaPaletteRegister = {0,  1,  2,  3,  4,  5,  20, 7,
                                                    56, 57, 58, 59, 60, 61, 62, 63};

namespace {

constexpr uint32_t clearedBytes = 24000;  // 150 rows of 160 bytes

uint8_t* textBuffer() {
    return pc::pc().videoMemory();
}

// The attribute is the odd byte of a cell, and x & 0xFE lets two neighbours share it: (4, 2) and
// (5, 2) both give offset 325.
uint8_t& attributeOf(uint8_t x, uint8_t y) {
    return textBuffer()[y * 160 + (x & 0xFE) + 1];
}

}  // namespace

pc::AdapterCode detectAdapter() {
    return pc::pc().detectAdapter();
}

// With blinkBit 0 the port gets 1 to blank the picture and 9 to show it. Adapters other than 1, 2
// and 9 get no write.
void setModeControl(bool on) {
    if (lowRes.adapter == 1 || lowRes.adapter == 2 || lowRes.adapter == 9) {
        pc::pc().out(0x3D8, static_cast<uint8_t>(1 + 8 * on + 32 * lowRes.blinkBit));
    }
}

void writeCrtc(uint8_t reg, uint8_t value) {
    pc::pc().out(0x3D4, reg);
    pc::pc().out(0x3D5, value);
}

void setDacColor(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
    pc::pc().video().setDacRegister(reg, red, green, blue);
}

void loadPalette() {
    for (uint8_t i = 0; i < 16; i++) {
        const PaletteEntry& entry = lowResPalette[i];
        const uint16_t reg = lowRes.adapter == 9 ? vgaPaletteRegister[i] : i;
        setDacColor(reg, entry.red, entry.green, entry.blue);
    }
}

void parkLowResCursor() {
    pc::pc().video().setCursor(35, 0);
}

void enterLowRes() {
    lowRes.videoSegment = 0xB800;
    pc::console().setTextMode(3);
    std::memset(textBuffer(), 0, clearedBytes);
    lowRes.modeActive = true;
    lowRes.blinkBit = 0;
    lowRes.adapter = detectAdapter();
    switch (lowRes.adapter) {
        case 1:
        case 2:
        case 8:
            setModeControl(false);
            // The 6845 takes the row total and the lines per row less one: 128 rows of two scan
            // lines, 100 of them shown, make 200 visible lines.
            writeCrtc(4, 127);
            writeCrtc(6, 100);
            writeCrtc(7, 112);
            writeCrtc(9, 1);
            setModeControl(true);
            break;
        case 9:
            setModeControl(false);
            writeCrtc(9, 3);
            // Without blinking the attribute's top bit belongs to the colour, so odd pixels can
            // use 8 to 15.
            pc::pc().video().setBlinkingViaBios(false);
            setModeControl(true);
            break;
        case 3:
        case 4:
            writeCrtc(9, 2);
            pc::pc().video().setBlinkingViaBios(false);
            break;
        default:
            break;
    }
    parkLowResCursor();
    if (lowRes.adapter == 2 || lowRes.adapter == 9) {
        loadPalette();
    }
}

void leaveLowRes() {
    if (!lowRes.modeActive) {
        return;
    }
    pc::pc().video().setMode(4);
    pc::Console& console = pc::console();
    console.setTextMode(console.textMode());
    lowRes.modeActive = false;
}

uint8_t readPixel(uint8_t x, uint8_t y) {
    const uint8_t attribute = attributeOf(x, y);
    return (x & 1) ? static_cast<uint8_t>(attribute >> 4) : static_cast<uint8_t>(attribute & 0x0F);
}

// The range of colour picks the rule: below 16 sets, 16 to 31 XORs, 32 to 47 fills only a 0 pixel,
// and higher clears only a pixel of the matching colour. So 21 over 3 gives 6, and a second 21
// brings back 3.
void plotPixel(uint8_t x, uint8_t y, uint8_t colour) {
    uint8_t c;
    if (colour < 16) {
        c = colour;
    } else if (colour < 32) {
        c = static_cast<uint8_t>((colour % 16) ^ readPixel(x, y));
    } else if (colour < 48) {
        if (readPixel(x, y) != 0) {
            return;
        }
        c = colour % 16;
    } else {
        if (readPixel(x, y) != colour % 16) {
            return;
        }
        c = 0;
    }
    uint8_t& attribute = attributeOf(x, y);
    attribute = (x & 1) ? static_cast<uint8_t>((attribute & 0x0F) | (c << 4))
                        : static_cast<uint8_t>((attribute & 0xF0) | c);
}

}  // namespace screen
