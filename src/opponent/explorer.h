// Searching for the other tank before anything of it has been seen: long tunnels east and west
// along rows a view's height apart, nearest row first. A base lies more than 100 pixels from
// the other one, nearly always sideways, and the World is much wider than it is tall.
#pragma once

#include <array>

#include "opponent/compass.h"
#include "opponent/terrain_map.h"

namespace opponent {

class Explorer {
  public:
    void reset(bool eastFirst);
    // Where to dig next; the row's far end, once the tank stands there, moves on.
    Point goal(Point self, const TerrainMap& map);
    bool exhausted() const { return row_ >= static_cast<int>(rowOffsets.size()); }

    // Rows below and above the own base, in pixels.
    static constexpr std::array<int, 5> rowOffsets = {0, -95, 95, -175, 175};

  private:
    bool blockedAhead(Point from, int side, const TerrainMap& map) const;
    void nextLeg();

    int row_ = 0;
    int leg_ = 0;  // 0: the first side, 1: the other
    int firstSide_ = 1;
    int idleFrames_ = 0;
    std::array<std::array<int, 2>, rowOffsets.size()> reached_{};  // x reached per row, side
};

}  // namespace opponent
