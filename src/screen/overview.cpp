#include "screen/overview.h"

#include "pc/console.h"
#include "pc/pc.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"
#include "world/world.h"

namespace screen {

namespace {

constexpr int sampleStep = 7;  // one map pixel for every seventh World pixel each way
constexpr int mapLeft = 7;     // screen x of sample column 0 (column 0 itself is not drawn)
constexpr int mapTop = 5;
constexpr uint8_t halfBlock = 221;
constexpr uint8_t lightShade = 176;

void plot(int x, int y, int colour) {
    plotPixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(colour));
}

void drawMap() {
    for (int r = 0; r <= 72; r++) {
        for (int c = 1; c <= 144; c++) {
            world::TerrainColor colour = world::worldGet(static_cast<int16_t>(sampleStep * c),
                                                         static_cast<int16_t>(sampleStep * r));
            if (colour == 9 || colour == 10) {
                colour = 0;  // the bases show only as their markers
            }
            plot(c + mapLeft, r + mapTop, colour);
        }
    }
}

// A 5 x 5 outline open at the middle of its top and bottom, like the base itself.
void drawMarker(int16_t baseX, int16_t baseY, int colour) {
    const int cx = (baseX + 3) / sampleStep + mapLeft;
    const int cy = (baseY + 3) / sampleStep + mapTop;
    for (int y = cy - 2; y <= cy + 2; y++) {
        plot(cx - 2, y, colour);
        plot(cx + 2, y, colour);
    }
    plot(cx - 1, cy - 2, colour);
    plot(cx - 1, cy + 2, colour);
    plot(cx + 1, cy - 2, colour);
    plot(cx + 1, cy + 2, colour);
}

void drawBanner() {
    const int width = static_cast<int>(pressAnyKeyBanner[0].size());
    for (int i = 1; i <= static_cast<int>(pressAnyKeyBanner.size()); i++) {
        for (int j = 1; j <= width; j++) {
            const bool lit = pressAnyKeyBanner[i - 1][j - 1] == '*';
            plot(80 - width / 2 - 1 + j, 86 + i, lit ? 14 : 1);
        }
    }
}

// Any key ends the wait. A key without a character is consumed with its scan code, so the
// code is not left pending for the next screen that waits on the console.
void waitForAnyKey() {
    pc::Console& console = pc::console();
    while (!console.keyPressed()) {
        pc::pc().backend().waitForInput(pc::pc());  // sleeps instead of spinning
    }
    if (console.readKey() == 0) {
        console.readKey();
    }
}

}  // namespace

void showWorldOverview(const rounds::RoundState& state) {
    enterLowRes();
    fillCells(0, 0, 79, 99, lightShade, 0, 1);
    fillCells(4, 5, 75, 77, halfBlock, 0, 0);
    fillCells(22, 85, 57, 93, halfBlock, 1, 1);
    drawMap();
    for (int p = 1; p <= 2; p++) {
        drawMarker(state.baseX[p], state.baseY[p], 8 + p);
    }
    drawBanner();
    waitForAnyKey();
    leaveLowRes();
    pc::console().textBackground(0);
    pc::console().clearScreen();
}

}  // namespace screen
