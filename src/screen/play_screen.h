// The play screen: layout, the two views and the meters.
#pragma once

#include <array>
#include <cstdint>

#include "rounds/round_state.h"

namespace screen {

inline constexpr std::array<int16_t, 3> viewCellOffset = {0, 323, 403};

// The meter bars: top pixel row and colour of each bar, and the pixel column just left of each
// player's first bar column. A bar of n columns covers base + 1..base + n, four rows high.
inline constexpr int energyBarRow = 79;
inline constexpr int shieldBarRow = 90;
inline constexpr uint8_t energyBarColour = 14;
inline constexpr uint8_t shieldBarColour = 11;
inline constexpr std::array<int16_t, 3> meterBarBase = {0, 21, 101};
inline constexpr int meterBarColumns = 44;

uint8_t panelColor();
void fillCells(int left, int top, int right, int bottom, uint8_t ch, uint8_t background,
               uint8_t foreground);
void putCell(int column, int row, uint8_t ch, uint8_t attribute);
void drawPlayScreen();
void drawView(int16_t byteColumn, int16_t row, int16_t attributeOffset, bool withStatic);
void updateMeter(rounds::RoundState& state, int player, int meter);
void stepEnergyMeters(rounds::RoundState& state);

}  // namespace screen
