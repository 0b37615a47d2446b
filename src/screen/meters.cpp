#include "rounds/round_state.h"
#include "screen/low_res.h"
#include "screen/play_screen.h"

namespace screen {

namespace {

uint8_t highByte(int16_t value) {
    return static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

}  // namespace

// Only the columns between the old and the new length are plotted. A growing bar starts at the
// old length's own column again; a bar shrinking below two columns leaves black on the panel,
// left of the black window.
void updateMeter(rounds::RoundState& state, int player, int meter) {
    int16_t& shown = meter == 1 ? state.energyShown[player] : state.shieldShown[player];
    const int16_t value = meter == 1 ? state.energy[player] : state.shield[player];
    const int top = meter == 1 ? energyBarRow : shieldBarRow;
    const uint8_t colour = meter == 1 ? energyBarColour : shieldBarColour;
    const int x0 = meterBarBase[player];

    const int newLength = highByte(value);
    int oldLength = highByte(shown);
    if (oldLength < 1) {
        oldLength = 1;
    }
    shown = value;

    auto plotColumn = [&](int i, uint8_t c) {
        for (int y = top; y <= top + 3; y++) {
            plotPixel(static_cast<uint8_t>(x0 + i), static_cast<uint8_t>(y), c);
        }
    };
    if (newLength > oldLength) {
        for (int i = oldLength; i <= newLength; i++) {
            plotColumn(i, colour);
        }
    } else {
        for (int i = newLength + 1; i <= oldLength; i++) {
            plotColumn(i, 0);
        }
    }
}

// One energy meter per frame, Blue and Green in turn.
void stepEnergyMeters(rounds::RoundState& state) {
    state.meterPhase = static_cast<int16_t>(state.meterPhase + 1);
    if (state.meterPhase > 2) {
        state.meterPhase = 1;
    }
    const int p = state.meterPhase;
    if (highByte(state.energy[p]) != highByte(state.energyShown[p])) {
        updateMeter(state, p, 1);
    }
}

}  // namespace screen
