#include "pc/video_card.h"

namespace pc {

const std::array<DacColor, 16> standardColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

namespace {

// The VGA's attribute controller maps text colour i to these DAC registers.
constexpr std::array<uint8_t, 16> vgaAttributePalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                         56, 57, 58, 59, 60, 61, 62, 63};

bool cgaFamily(AdapterCode adapter) {
    return adapter == 1 || adapter == 2 || adapter == 8;
}

// The VGA's power-on DAC: registers 0..63 hold the 64 EGA colours (bits rgbRGB).
DacColor egaColour(int index) {
    auto level = [index](int high, int low) {
        return static_cast<uint8_t>(((index >> high) & 1) * 42 + ((index >> low) & 1) * 21);
    };
    return DacColor{level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace

VideoCard::VideoCard(AdapterCode adapter) : adapter_(adapter) {
    setMode(3);
}

void VideoCard::writeCrtcData(uint8_t value) {
    if (crtcIndex_ < crtc_.size()) {
        crtc_[crtcIndex_] = value;
    }
}

void VideoCard::resetForTextMode() {
    crtc_.fill(0);
    // Only the registers that shape the picture matter here: 25 rows of 16 lines on 400, of 14
    // on the EGA's 350 and of 8 on the CGA's 200.
    crtc_[9] = (adapter_ == 3 || adapter_ == 4) ? 13 : adapter_ == 1 ? 7 : 15;
    // The underline cursor: its first and last scan line within the row.
    crtc_[10] = static_cast<uint8_t>(crtc_[9] - 2);
    crtc_[11] = static_cast<uint8_t>(crtc_[9] - 1);
    if (cgaFamily(adapter_)) {
        crtc_[4] = 31;  // the 6845's vertical total, displayed rows and sync
        crtc_[6] = 25;
        crtc_[7] = 28;
    }
    modeControl_ = 0x29;
    attributeBlink_ = true;
    for (int i = 0; i < 256; i++) {
        dac_[i] = DacColor{0, 0, 0};
    }
    if (adapter_ == 2) {
        for (int i = 0; i < 16; i++) {
            dac_[i] = standardColours[i];
        }
    } else {
        for (int i = 0; i < 64; i++) {
            dac_[i] = egaColour(i);
        }
    }
}

void VideoCard::setMode(uint8_t mode) {
    mode_ = mode;
    resetForTextMode();
    if (mode == 3) {
        for (uint32_t i = 0; i < memorySize; i += 2) {
            memory[i] = ' ';
            memory[i + 1] = 0x07;
        }
    } else {
        memory.fill(0);
    }
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

void VideoCard::setCursor(uint8_t row, uint8_t column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

void VideoCard::setBlinkingViaBios(bool enabled) {
    // The CGA family has no such BIOS function; it blinks by its mode-control register.
    if (!cgaFamily(adapter_)) {
        attributeBlink_ = enabled;
    }
}

void VideoCard::setDacRegister(uint16_t index, uint8_t red, uint8_t green, uint8_t blue) {
    if (adapter_ == 2 || adapter_ == 9) {
        dac_[index & 0xFF] =
            DacColor{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                     static_cast<uint8_t>(blue & 63)};
    }
}

bool VideoCard::blinkEnabled() const {
    return cgaFamily(adapter_) ? (modeControl_ & 0x20) != 0 : attributeBlink_;
}

bool VideoCard::displayEnabled() const {
    if (mode_ != 3) {
        return false;
    }
    return cgaFamily(adapter_) && adapter_ != 8 ? (modeControl_ & 0x08) != 0 : true;
}

int VideoCard::linesPerFrame() const {
    switch (adapter_) {
        case 1:
            return 200;
        case 3:
        case 4:
            return 350;
        default:
            return 400;
    }
}

int VideoCard::scanLinesPerRow() const {
    return (crtc_[9] & 0x1F) + 1;
}

int VideoCard::rowsShown() const {
    const int byLines = linesPerFrame() / scanLinesPerRow();
    if (cgaFamily(adapter_)) {
        // The 6845 shows the rows its vertical-displayed register names.
        const int lines = adapter_ == 1 ? 200 : 400;
        const int displayed = crtc_[6];
        return displayed * scanLinesPerRow() <= lines ? displayed : lines / scanLinesPerRow();
    }
    return byLines;
}

DacColor VideoCard::colour(uint8_t index) const {
    index &= 0x0F;
    switch (adapter_) {
        case 9:
            return dac_[vgaAttributePalette[index]];
        case 2:
            return dac_[index];
        default:
            return standardColours[index];
    }
}

}  // namespace pc
