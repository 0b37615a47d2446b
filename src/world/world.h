// The World: 1024 x 512 pixels of 4-bit colour, two pixels per byte (even x in the low nibble),
// 512 contiguous rows of 512 bytes. A World byte has the layout of a screen attribute byte.
#pragma once

#include <array>
#include <cstdint>

namespace world {

inline constexpr int16_t worldWidth = 1024;
inline constexpr int16_t worldHeight = 512;
inline constexpr int worldRowBytes = 512;
inline constexpr int worldBytes = worldRowBytes * worldHeight;  // 262,144

using TerrainColor = uint8_t;
using TerrainClass = uint8_t;

// What a colour means to a tank that wants to occupy the pixel.
extern const std::array<TerrainClass, 16> terrainClassOf;

// Start of each row; the rows lie one after another in one block.
extern uint8_t* worldRows[worldHeight];

// Obtains the storage row by row from the PC's free memory; abortProgram(3) when it is short.
void allocateWorld();
// True once allocateWorld has succeeded.
bool worldAllocated();

// The accessors never touch memory outside the World; out-of-range coordinates are ignored
// (and assert in debug builds): no caller produces them.
void worldSet(int16_t x, int16_t y, TerrainColor color);
TerrainColor worldGet(int16_t x, int16_t y);
// Turns a dirt pixel (6 or 8) into 0; any other colour stays.
void worldDig(int16_t x, int16_t y);

// The whole block, row 0 first.
inline uint8_t* worldBase() {
    return worldRows[0];
}

}  // namespace world
