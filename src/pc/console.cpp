/*
 * Writes text and colours straight into video memory within a window of an 80 x 25 screen, and
 * reads keys through the BIOS. The window's edges count from 1 on the screen while the cursor
 * counts from 0 inside the window, so the two are added to find a cell. Methods that move the
 * cursor call placeCursor to bring the video cursor along. readLine joins both halves, echoing
 * keys as they come.
 */
#include "pc/console.h"

#include <algorithm>
#include <cstdio>

#include "pc/pc.h"

namespace pc {

namespace {

constexpr int screenColumns = 80;
constexpr int screenLines = 25;
constexpr uint8_t startAttribute = 0x07;

// Column and line start at 1, and a cell is two bytes, character then attribute: (1, 1) lies at
// offset 0 and (80, 25) at (24 * 80 + 79) * 2 = 3998.
uint8_t* cell(int column, int line) {
    return pc().videoMemory() + ((line - 1) * screenColumns + (column - 1)) * 2;
}

}  // namespace

Console& console() {
    static Console instance;
    return instance;
}

void Console::reset() {
    *this = Console{};
}

void Console::window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > screenColumns || bottom > screenLines || left > right ||
        top > bottom) {
        return;  // as the console does: an impossible window is ignored
    }
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    gotoXY(1, 1);
}

// Counts from 1 within the window: one spanning screen columns 10 to 20 takes columns 1 to 11, and
// a place outside it leaves the cursor alone.
void Console::gotoXY(int column, int line) {
    if (column < 1 || line < 1 || column > right_ - left_ + 1 || line > bottom_ - top_ + 1) {
        return;
    }
    column_ = column - 1;
    line_ = line - 1;
    placeCursor();
}

int Console::whereX() const {
    return column_ + 1;
}

int Console::whereY() const {
    return line_ + 1;
}

void Console::placeCursor() {
    pc().video().setCursor(static_cast<uint8_t>(top_ - 1 + line_),
                           static_cast<uint8_t>(left_ - 1 + column_));
}

// Replaces the foreground and the top bit but keeps the background: 0x07 with colour 14 becomes
// 0x0E, and textBackground(1) then makes it 0x1E.
void Console::textColor(uint8_t colour) {
    attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void Console::textBackground(uint8_t colour) {
    attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::scrollUp() {
    // Goes from the top down, so each line is copied up before it is itself overwritten.
    for (int line = top_; line < bottom_; line++) {
        std::copy_n(cell(left_, line + 1), (right_ - left_ + 1) * 2, cell(left_, line));
    }
    for (int column = left_; column <= right_; column++) {
        uint8_t* c = cell(column, bottom_);
        c[0] = ' ';
        c[1] = attribute_;
    }
}

void Console::newLine() {
    column_ = 0;
    if (top_ + line_ >= bottom_) {
        scrollUp();
    } else {
        line_++;
    }
    placeCursor();
}

void Console::writeChar(uint8_t character) {
    uint8_t* c = cell(left_ + column_, top_ + line_);
    c[0] = character;
    c[1] = attribute_;
    // The wrap follows the last column at once, so filling the window's bottom right cell already
    // scrolls it.
    if (left_ + column_ >= right_) {
        newLine();
    } else {
        column_++;
        placeCursor();
    }
}

void Console::write(std::string_view text) {
    for (char ch : text) {
        writeChar(static_cast<uint8_t>(ch));
    }
}

void Console::writeInt(long value, int width) {
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%ld", value);
    for (int i = length; i < width; i++) {
        writeChar(' ');
    }
    write(std::string_view(digits, static_cast<size_t>(length)));
}

void Console::clearScreen() {
    for (int line = top_; line <= bottom_; line++) {
        for (int column = left_; column <= right_; column++) {
            uint8_t* c = cell(column, line);
            c[0] = ' ';
            c[1] = attribute_;
        }
    }
    column_ = 0;
    line_ = 0;
    placeCursor();
}

bool Console::keyPressed() {
    return pendingScan_ != 0 || pc().biosKeyAvailable();
}

// A key without a character takes two calls: F1 gives 0, then its scan code 0x3B. pendingScan_
// holds the second half in between, and keyPressed reports it as waiting.
uint8_t Console::readKey() {
    if (pendingScan_ != 0) {
        const uint8_t scan = pendingScan_;
        pendingScan_ = 0;
        return scan;
    }
    const Pc::BiosKey key = pc().biosReadKey();
    if (key.character == 0) {
        pendingScan_ = key.scanCode;
        if (pendingScan_ == 0) {
            return readKey();  // a key with neither code: nothing to report
        }
    }
    return key.character;
}

std::string Console::readLine() {
    std::string line;
    for (;;) {
        const uint8_t ch = readKey();
        if (ch == '\r') {
            newLine();
            return line;
        }
        if (ch == 0) {
            // Left unread, the 0x3B of F1 would come back on the next turn as a typed ';'.
            readKey();  // the scan code of a key without a character
        } else if (ch == '\b') {
            // Erasing stops at the window's left edge, so characters typed before a wrap stay in
            // the line.
            if (!line.empty() && column_ > 0) {
                line.pop_back();
                column_--;
                placeCursor();
                uint8_t* c = cell(left_ + column_, top_ + line_);
                c[0] = ' ';
                c[1] = attribute_;
            }
        } else if (ch >= ' ') {
            line.push_back(static_cast<char>(ch));
            writeChar(ch);
        }
    }
}

void Console::setTextMode(uint16_t mode) {
    pc().video().setMode(static_cast<uint8_t>(mode));
    textMode_ = mode;
    left_ = 1;
    top_ = 1;
    right_ = screenColumns;
    bottom_ = screenLines;
    attribute_ = startAttribute;
    column_ = 0;
    line_ = 0;
    placeCursor();
}

void Console::delay(uint32_t milliseconds) {
    pc().delay(milliseconds);
}

}  // namespace pc
