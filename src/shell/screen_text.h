// Writing the text screens of the menu: coloured pieces of a line, one line at a time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace shell {

struct ColouredText {
    uint8_t colour;
    std::string_view text;
};

// Writes the pieces at the cursor and ends the line. A line that filled the window to its right
// edge has already been taken to the next line by the console's wrap and gets no line end.
void writeScreenLine(std::initializer_list<ColouredText> pieces);
void writeScreenLine(uint8_t colour, std::string_view text);

// Colour, then the text at a column and line of the current window.
void writeTextAt(int column, int line, uint8_t colour, std::string_view text);

}  // namespace shell
