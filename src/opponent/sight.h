// What a person at the screen sees during play: the two views and the four meters, read from
// video memory in the low-resolution layout.
#pragma once

#include <array>
#include <cstdint>

namespace opponent {

inline constexpr int viewWidth = 76;   // pixels
inline constexpr int viewHeight = 71;  // pixels
// A tank's centre stands in this row of its own view, in column 38 or 39.
inline constexpr int viewTankRow = 38;
inline constexpr int viewTankColumn = 38;

struct View {
    std::array<uint8_t, viewWidth * viewHeight> pixels{};
    uint8_t at(int x, int y) const { return pixels[y * viewWidth + x]; }
    static bool inside(int x, int y) { return x >= 0 && x < viewWidth && y >= 0 && y < viewHeight; }
};

// A meter in bar columns: 0..44, one column per 256 of the reserve.
struct Meters {
    int energy = 0;
    int shield = 0;
};

struct Sight {
    std::array<View, 3> views;  // 1 Blue (left), 2 Green (right)
    std::array<Meters, 3> meters;
};

// The frame and the view and panel areas of the play screen are there.
bool playScreenShown(const uint8_t* video);
void readSight(const uint8_t* video, Sight& sight);

}  // namespace opponent
