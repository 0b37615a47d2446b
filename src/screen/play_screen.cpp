#include "screen/play_screen.h"

#include "pc/pc.h"
#include "screen/low_res.h"

namespace screen {

namespace {

constexpr uint8_t lightShade = 176;
constexpr uint8_t mediumShade = 177;
constexpr uint8_t halfBlock = 221;

// The raised look: light shade on the top and left edges, the panel colour's medium shade on
// black at the bottom and right.
void drawRaisedFrame(int left, int top, int right, int bottom, uint8_t panel) {
    fillCells(left, top, right, top, lightShade, panel, 7);
    fillCells(left, bottom, right, bottom, mediumShade, 0, panel);
    for (int row = top + 1; row < bottom; row++) {
        putCell(left, row, lightShade, static_cast<uint8_t>(7 + 16 * panel));
        putCell(right, row, mediumShade, panel);
    }
}

// E beside the energy meter, S beside the shield meter, six pixels wide each.
void drawLabels(int d) {
    const auto x = static_cast<uint8_t>(2 * d + 10);
    for (uint8_t i = 0; i <= 2; i++) {
        for (uint8_t j = 0; j <= 5; j++) {
            plotPixel(static_cast<uint8_t>(x + j), static_cast<uint8_t>(79 + 2 * i), 14);
            plotPixel(static_cast<uint8_t>(x + j), static_cast<uint8_t>(90 + 2 * i), 11);
        }
    }
    plotPixel(x, 80, 14);
    plotPixel(x, 91, 11);
    plotPixel(x, 82, 14);
    plotPixel(static_cast<uint8_t>(x + 5), 93, 11);
}

void drawPanel(int d, uint8_t panel) {
    fillCells(3 + d, 74, 36 + d, 98, halfBlock, panel, panel);
    drawRaisedFrame(3 + d, 74, 36 + d, 98, panel);
    fillCells(12 + d, 79, 32 + d, 82, halfBlock, 0, 0);
    fillCells(12 + d, 90, 32 + d, 93, halfBlock, 0, 0);
    // The two meter frames do not overlap, so each can be drawn whole in turn.
    drawRaisedFrame(9 + d, 77, 34 + d, 84, panel);
    drawRaisedFrame(9 + d, 88, 34 + d, 95, panel);
    drawLabels(d);
}

}  // namespace

// With the program's palette colour 8 is a dirt shade and 13 dark grey; with the standard
// colours 8 is the dark grey. Either way the panels come out dark grey.
uint8_t panelColor() {
    return (lowRes.adapter == pc::adapterMcga || lowRes.adapter == pc::adapterVga) ? 13 : 8;
}

void fillCells(int left, int top, int right, int bottom, uint8_t ch, uint8_t background,
               uint8_t foreground) {
    const auto attribute = static_cast<uint8_t>(foreground + 16 * background);
    for (int row = top; row <= bottom; row++) {
        for (int column = left; column <= right; column++) {
            putCell(column, row, ch, attribute);
        }
    }
}

void putCell(int column, int row, uint8_t ch, uint8_t attribute) {
    uint8_t* cell = pc::pc().videoMemory() + 160 * row + 2 * column;
    cell[0] = ch;
    cell[1] = attribute;
}

void drawPlayScreen() {
    const uint8_t panel = panelColor();
    fillCells(0, 0, 79, 99, lightShade, 0, 1);
    fillCells(1, 2, 38, 72, halfBlock, 0, 0);
    fillCells(41, 2, 78, 72, halfBlock, 0, 0);
    drawPanel(0, panel);
    drawPanel(40, panel);
}

}  // namespace screen
