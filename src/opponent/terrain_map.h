// What the computer remembers of the World: every pixel it has seen, as it last saw it, in map
// coordinates that put its own base's centre at (originX, originY). A person builds the same
// picture in their head from the view scrolling past.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "opponent/compass.h"
#include "opponent/sight.h"
#include "opponent/sightings.h"

namespace opponent {

enum class Ground : uint8_t { open, dirt, solid, unknown };

class TerrainMap {
  public:
    // Twice the World each way, so the own base may lie anywhere in it.
    static constexpr int width = 2048;
    static constexpr int height = 1024;
    static constexpr Point origin = {1024, 512};
    static constexpr uint8_t unknown = 0xFF;

    TerrainMap();
    void clear();

    uint8_t at(int x, int y) const {
        return inside(x, y) ? pixels_[y * width + x] : uint8_t{TerrainMap::unknown};
    }
    Ground groundAt(int x, int y) const { return groundOf(at(x, y)); }
    static bool inside(int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; }
    static Ground groundOf(uint8_t colour);

    // What the view shows, its top-left pixel at map (left, top). Tanks, shots and debris are
    // remembered as the open ground they leave behind.
    void record(const View& view, Point topLeft, std::span<const TankSeen> tanks);
    // Bumped whenever a pixel's ground changes: a plan may be out of date.
    uint32_t revision() const { return revision_; }

    // The ways are planned over cells of 4 x 4 pixels around multiples of 4. A cell's passage
    // is the best a tank finds with its centre somewhere in the cell, its 7 x 7 square (less
    // the corners, which no picture covers) on that ground: a tunnel or an opening just a tank
    // wide is open only along its middle, and there is where the tank must drive.
    enum class Passage : uint8_t { blocked, open, dirt, unknown };
    static constexpr int cell = 4;
    static constexpr int cellColumns = width / cell;
    static constexpr int cellRows = height / cell;
    Passage passage(int column, int row) const {
        return inCells(column, row) ? Passage(passages_[row * cellColumns + column] & 3)
                                    : Passage::blocked;
    }
    // Where in the cell the tank best has its centre, in map pixels.
    Point passageCentre(int column, int row) const;

  private:
    static bool inCells(int column, int row) {
        return column >= 0 && row >= 0 && column < cellColumns && row < cellRows;
    }
    void updatePassages(int left, int top, int right, int bottom);
    void computePassages(int column, int row);

    std::unique_ptr<uint8_t[]> pixels_;
    // Per cell: the Passage, then the centre's offsets from the cell's middle + 2 (2 bits each).
    std::unique_ptr<uint8_t[]> passages_;
    uint32_t revision_ = 0;
};

}  // namespace opponent
