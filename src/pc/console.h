// The text console of the menus and help screens: windows, colours, writing with wrap and scroll,
// key reads and the text mode, all on the emulated PC's video memory and BIOS key buffer.
// Columns and lines count from 1, as the console does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class Console {
  public:
    // Screen coordinates, inclusive; the cursor goes to the window's top-left corner.
    void window(int left, int top, int right, int bottom);
    // Within the window.
    void gotoXY(int column, int line);
    int whereX() const;
    int whereY() const;

    // 0..15, plus 128 to blink.
    void textColor(uint8_t colour);
    // 0..7.
    void textBackground(uint8_t colour);
    uint8_t textAttribute() const { return attribute_; }

    // Code page 437 bytes, at the cursor in the current colours.
    void write(std::string_view text);
    void writeChar(uint8_t character);
    // Right-aligned in `width` columns; a wider number is written whole.
    void writeInt(long value, int width = 0);
    void newLine();
    void writeLine(std::string_view text = {}) {
        write(text);
        newLine();
    }

    // Spaces in the current colours; the cursor goes to the window's top-left corner.
    void clearScreen();

    bool keyPressed();
    // Waits. A key without a character gives 0, then its scan code on the next read.
    uint8_t readKey();
    // Echoes what is typed; ends at Enter.
    std::string readLine();

    uint16_t textMode() const { return textMode_; }
    // Clears the screen, resets the window to the whole screen and the colours to those at start.
    void setTextMode(uint16_t mode);

    void setBreakCheck(bool on) { breakCheck_ = on; }
    bool breakCheck() const { return breakCheck_; }

    void delay(uint32_t milliseconds);

    // Back to the state at start-up (used when a new program run begins on the same PC).
    void reset();

  private:
    void scrollUp();
    void placeCursor();

    int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
    int column_ = 0, line_ = 0;  // 0-based within the window
    uint8_t attribute_ = 0x07;
    uint16_t textMode_ = 3;
    bool breakCheck_ = true;
    uint8_t pendingScan_ = 0;
};

Console& console();

}  // namespace pc
