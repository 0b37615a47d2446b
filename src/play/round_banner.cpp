#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/pc.h"
#include "play/match.h"
#include "runtime/text_window.h"

namespace play {

namespace {

// The attribute byte of the text cell at column 36, row 9: the R of ROUND.
constexpr int sweepOffset = 1351;
constexpr int sweepCells = 7;  // ROUND, the blank and the first digit
constexpr int sweepSteps = 80;
constexpr uint32_t sweepStepMs = 40;

void boxEdge(int row, uint8_t left, uint8_t right) {
    pc::Console& con = pc::console();
    con.gotoXY(34, row);
    con.writeChar(left);
    for (int i = 0; i < 9; i++) {
        con.writeChar(pc::cp437::boxHorizontal);
    }
    con.writeChar(right);
}

void writeAt(int column, int row, uint8_t colour, std::string_view text) {
    pc::Console& con = pc::console();
    con.textColor(colour);
    con.gotoXY(column, row);
    con.write(text);
}

void writeNumberAt(int column, int row, long value) {
    pc::console().gotoXY(column, row);
    pc::console().writeInt(value);
}

}  // namespace

void showRoundBanner() {
    namespace cp437 = pc::cp437;
    pc::Console& con = pc::console();
    con.window(1, 1, 80, 25);
    runtime::clearWindow();

    con.textColor(5);
    boxEdge(8, cp437::boxTopLeft, cp437::boxTopRight);
    con.gotoXY(34, 9);
    con.writeChar(cp437::boxVertical);
    con.write(" ROUND ");
    con.writeInt(rounds::matchStats.roundNumber);
    con.write(" ");
    con.writeChar(cp437::boxVertical);
    boxEdge(10, cp437::boxBottomLeft, cp437::boxBottomRight);

    writeAt(25, 16, 9, "BLUE");
    writeNumberAt(27, 18, rounds::matchStats.wins[1]);
    writeAt(50, 16, 10, "GREEN");
    writeNumberAt(52, 18, rounds::matchStats.wins[2]);
    runtime::parkCursor();

    // Straight into video memory: each step the colours move one cell to the left.
    uint8_t* video = pc::pc().videoMemory();
    for (int i = 1; i <= sweepSteps; i++) {
        for (int j = 0; j < sweepCells; j++) {
            video[sweepOffset + 2 * j] = roundBannerColors[(i + j) % 6];
        }
        con.delay(sweepStepMs);
    }
}

}  // namespace play
