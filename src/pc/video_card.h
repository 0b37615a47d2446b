// The colour video card at segment B800h with the few video BIOS services the game calls.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

using AdapterCode = int16_t;

struct DacColor {
    uint8_t red, green, blue;  // 6-bit intensities, 0..63
};

// A DAC intensity 0..63 as 0..255.
inline constexpr uint8_t eightBitIntensity(uint8_t six) {
    return static_cast<uint8_t>((six * 255 + 31) / 63);
}

class VideoCard {
  public:
    static constexpr uint32_t memorySize = 0x8000;  // 32 KiB of the colour text buffer

    explicit VideoCard(AdapterCode adapter);

    // Colour text buffer at B800:0000, written directly by the game.
    std::array<uint8_t, memorySize> memory{};

    // --- Ports.
    void writeCrtcIndex(uint8_t index) { crtcIndex_ = index; }      // 3D4h
    void writeCrtcData(uint8_t value);                              // 3D5h
    void writeModeControl(uint8_t value) { modeControl_ = value; }  // 3D8h
    uint8_t crtc(uint8_t index) const { return crtc_[index % crtc_.size()]; }
    uint8_t modeControl() const { return modeControl_; }

    // --- Video BIOS (int 10h).
    // AH=00h: set video mode. Mode 3 is 80x25 colour text (clears the buffer to grey spaces and
    // resets CRT controller, blinking and palette); mode 4 is 320x200 graphics (shown black).
    void setMode(uint8_t mode);
    uint8_t mode() const { return mode_; }
    // AH=02h, page 0 only.
    void setCursor(uint8_t row, uint8_t column);
    uint8_t cursorRow() const { return cursorRow_; }
    uint8_t cursorColumn() const { return cursorColumn_; }
    // AX=1003h: attribute bit 7 blinks (true) or selects a bright background (false).
    void setBlinkingViaBios(bool enabled);
    // AX=1010h.
    void setDacRegister(uint16_t index, uint8_t red, uint8_t green, uint8_t blue);
    DacColor dac(uint16_t index) const { return dac_[index & 0xFF]; }

    // --- What the display shows, for the renderer.
    AdapterCode adapter() const { return adapter_; }
    bool textMode() const { return mode_ == 3; }
    bool blinkEnabled() const;
    bool displayEnabled() const;
    // Scan lines per character row (max-scan-line register + 1) and rows shown on the frame.
    int scanLinesPerRow() const;
    int rowsShown() const;
    // Scan lines of the adapter's frame in text mode (VGA 400, EGA 350, CGA 200).
    int linesPerFrame() const;
    // The colour the display shows for attribute colour 0..15.
    DacColor colour(uint8_t index) const;

  private:
    void resetForTextMode();

    AdapterCode adapter_;
    uint8_t mode_ = 3;
    std::array<uint8_t, 25> crtc_{};
    uint8_t crtcIndex_ = 0;
    uint8_t modeControl_ = 0x29;
    bool attributeBlink_ = true;
    std::array<DacColor, 256> dac_{};
    uint8_t cursorRow_ = 0;
    uint8_t cursorColumn_ = 0;
};

// The 16 standard text colours, as 6-bit intensities.
extern const std::array<DacColor, 16> standardColours;

}  // namespace pc
