/*
 * Paints the title and menu box and, when program.statusShift is not 0, a divider and the match
 * statistics as well. The shift is added to the column of each title piece and of the box.
 * Positions count from the corner of the current console window, so each part depends on the
 * window set last before it.
 */
#include "shell/title_screen.h"

#include <string_view>

#include "pc/console.h"
#include "pc/cp437.h"
#include "rounds/round_state.h"
#include "runtime/text_window.h"
#include "shell/program.h"
#include "shell/program_flow.h"
#include "shell/screen_text.h"

namespace shell {

namespace {

namespace cp437 = pc::cp437;

constexpr uint8_t blink = 128;
constexpr uint8_t blue = 1, green = 2, brown = 6, magenta = 5, red = 4;
constexpr uint8_t darkGrey = 8, lightCyan = 11, lightRed = 12;

// Exactly 21 columns.
constexpr std::string_view creditLine = "free software for all";
static_assert(creditLine.size() == 21);

pc::Console& con() {
    return pc::console();
}

void drawMenuBox(int left) {
    // The window is 26 columns wide and the box 22, so no row reaches the right edge and wraps;
    // newLine alone ends each one.
    con().textColor(magenta);
    con().window(left, 11, left + 25, 22);
    auto rule = [](uint8_t first, uint8_t last) {
        con().writeChar(first);
        for (int i = 0; i < 20; i++) {
            con().writeChar(cp437::boxHorizontal);
        }
        con().writeChar(last);
        con().newLine();
    };
    auto item = [](std::string_view text) {
        con().writeChar(cp437::boxVertical);
        con().write(text);
        con().writeChar(cp437::boxVertical);
        con().newLine();
    };
    rule(cp437::boxTopLeft, cp437::boxTopRight);
    item(" <F1>  start game   ");
    item(" <F2>  instructions ");
    item(" <F3>  information  ");
    item(" <F10> exit program ");
    rule(cp437::boxBottomLeft, cp437::boxBottomRight);
}

void drawDivider() {
    con().textColor(darkGrey);
    for (int line = 1; line <= 25; line++) {
        con().gotoXY(40, line);
        con().writeChar(cp437::boxVertical);
    }
}

// A label of 16 columns and two fields of 9 end the numbers at columns 25 and 34, under the ends
// of BLUE and GREEN.
void statRow(std::string_view label, int16_t blueValue, int16_t greenValue) {
    con().textColor(brown);
    con().write(label);
    con().textColor(blue);
    con().writeInt(blueValue, 9);
    con().textColor(green);
    con().writeInt(greenValue, 9);
    con().newLine();
}

void percentRow(const rounds::MatchStats& stats) {
    con().textColor(brown);
    // One column longer than the other labels, with fields of 8: digits still end at 25 and 34 (17
    // + 8, then 1 + 8), the percent signs just behind.
    con().write("percent hit      ");
    for (int p = 1; p <= 2; p++) {
        con().textColor(p == 1 ? blue : green);
        con().writeInt(percentHit(stats.shotsHit[p], stats.shotsFired[p]), 8);
        con().write("%");
    }
    con().newLine();
}

void drawStatistics(const rounds::MatchStats& stats) {
    con().window(43, 6, 79, 20);
    writeTextAt(14, 1, lightCyan, "Statistics");
    con().newLine();
    con().newLine();
    con().newLine();

    // The side with more wins blinks in the heading; at equal wins neither does.
    const bool blueAhead = stats.wins[1] > stats.wins[2];
    const bool greenAhead = stats.wins[2] > stats.wins[1];
    writeScreenLine(
        {{static_cast<uint8_t>(blueAhead ? blue + blink : blue), "                     BLUE    "},
         {static_cast<uint8_t>(greenAhead ? green + blink : green), "GREEN"}});
    con().newLine();

    statRow("shots fired     ", stats.shotsFired[1], stats.shotsFired[2]);
    statRow("shots hit       ", stats.shotsHit[1], stats.shotsHit[2]);
    percentRow(stats);
    con().newLine();
    statRow("meters dug      ", stats.metersDug[1], stats.metersDug[2]);
    statRow("meters travelled", stats.metersTravelled[1], stats.metersTravelled[2]);
    con().newLine();
    con().newLine();

    // Only when the last round ended with a destruction; at equal wins it names Green.
    if (stats.alive[1] != stats.alive[2]) {
        writeScreenLine({{brown, "The winner is "},
                         blueAhead ? ColouredText{blue, "BLUE"} : ColouredText{green, "GREEN"},
                         {brown, "."}});
    }
}

}  // namespace

// Widened before multiplying, since 400 hits already give 40000, too much for 16 bits. 2 hits of 3
// shots give 66.
int32_t percentHit(int16_t shotsHit, int16_t shotsFired) {
    const int32_t divisor = shotsFired == 0 ? 1 : shotsFired;
    return int32_t{shotsHit} * 100 / divisor;
}

void drawTitleScreen() {
    const int s = program.statusShift;
    con().window(1, 1, 80, 24);
    runtime::clearWindow();
    writeTextAt(34 + s, 4, lightRed, "ZIRKOVAD 2.0");
    writeTextAt(30 + s, 6, red, creditLine);
    drawMenuBox(29 + s);
    // The menu box left its own small window set; the divider needs the whole screen.
    con().window(1, 1, 80, 25);
    if (s != 0) {
        drawDivider();
        drawStatistics(rounds::matchStats);
    }
    runtime::parkCursor();
}

}  // namespace shell
