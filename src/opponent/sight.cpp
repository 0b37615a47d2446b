/*
 * Decodes text-mode video memory in which each two-byte cell, character then attribute, shows two
 * pixels side by side. The screen test compares characters at fixed cells, while the views and
 * meters are read from the attributes' colours. Slot 0 of the views and meters is left untouched.
 */
#include "opponent/sight.h"

#include "screen/play_screen.h"

namespace opponent {

namespace {

constexpr int rowBytes = 160;
constexpr uint8_t halfBlock = 221;
constexpr uint8_t lightShade = 176;

// The low nibble is the left pixel and the high nibble the right: x 5 reads the byte at offset 5
// of its row and takes the high nibble.
uint8_t pixelAt(const uint8_t* video, int x, int y) {
    const uint8_t attribute = video[y * rowBytes + (x & ~1) + 1];
    return (x & 1) != 0 ? attribute >> 4 : attribute & 0x0F;
}

uint8_t characterAt(const uint8_t* video, int column, int row) {
    return video[row * rowBytes + 2 * column];
}

// Takes the last column of the bar's colour rather than a count, so a gap does not shorten the
// bar; 0 when none matches.
int barLength(const uint8_t* video, int player, int row, uint8_t colour) {
    int length = 0;
    for (int i = 1; i <= screen::meterBarColumns; i++) {
        if (pixelAt(video, screen::meterBarBase[player] + i, row) == colour) {
            length = i;
        }
    }
    return length;
}

}  // namespace

bool playScreenShown(const uint8_t* video) {
    // Corners of both views, the frame between them and the panels' edges: the overview and the
    // text screens never show all of these at once.
    return characterAt(video, 0, 0) == lightShade && characterAt(video, 1, 2) == halfBlock &&
           characterAt(video, 38, 72) == halfBlock && characterAt(video, 39, 2) == lightShade &&
           characterAt(video, 41, 2) == halfBlock && characterAt(video, 78, 72) == halfBlock &&
           characterAt(video, 3, 74) == lightShade && characterAt(video, 43, 74) == lightShade &&
           characterAt(video, 12, 79) == halfBlock && characterAt(video, 52, 90) == halfBlock;
}

void readSight(const uint8_t* video, Sight& sight) {
    for (int p = 1; p <= 2; p++) {
        // The view's top-left cell, from its attribute byte's offset.
        const int cellByte = screen::viewCellOffset[p] - 1;
        // Two bytes and two pixels per cell make the pixel column equal the byte offset in the
        // row: byte 164 gives left 4, top 1. The copy below relies on this when it indexes
        // attributes by x.
        const int left = 2 * ((cellByte % rowBytes) / 2);
        const int top = cellByte / rowBytes;
        View& view = sight.views[p];
        for (int y = 0; y < viewHeight; y++) {
            const uint8_t* attributes = video + (top + y) * rowBytes + left + 1;
            uint8_t* line = &view.pixels[y * viewWidth];
            for (int x = 0; x < viewWidth; x += 2) {
                const uint8_t attribute = attributes[x];
                line[x] = attribute & 0x0F;
                line[x + 1] = attribute >> 4;
            }
        }
        sight.meters[p].energy = barLength(video, p, screen::energyBarRow, screen::energyBarColour);
        sight.meters[p].shield = barLength(video, p, screen::shieldBarRow, screen::shieldBarColour);
    }
}

}  // namespace opponent
