#include "screen/play_screen.h"

namespace screen {

uint8_t panelColor() {
    return 13;
}
void fillCells(int, int, int, int, uint8_t, uint8_t, uint8_t) {}
void putCell(int, int, uint8_t, uint8_t) {}
void drawPlayScreen() {}
void drawView(int16_t, int16_t, int16_t, bool) {}
void updateMeter(play::RoundState&, int, int) {}
void stepEnergyMeters(play::RoundState&) {}

}  // namespace screen
