#include "shell/screen_text.h"

#include "pc/console.h"

namespace shell {

void writeScreenLine(std::initializer_list<ColouredText> pieces) {
    pc::Console& con = pc::console();
    bool wrote = false;
    for (const ColouredText& piece : pieces) {
        con.textColor(piece.colour);
        con.write(piece.text);
        wrote = wrote || !piece.text.empty();
    }
    // Back at column 1 after writing: the wrap ended the line (on the bottom line it scrolled, so
    // the line number alone cannot tell).
    const bool wrapped = wrote && con.whereX() == 1;
    if (!wrapped) {
        con.newLine();
    }
}

void writeScreenLine(uint8_t colour, std::string_view text) {
    writeScreenLine({ColouredText{colour, text}});
}

void writeTextAt(int column, int line, uint8_t colour, std::string_view text) {
    pc::Console& con = pc::console();
    con.gotoXY(column, line);
    con.textColor(colour);
    con.write(text);
}

}  // namespace shell
