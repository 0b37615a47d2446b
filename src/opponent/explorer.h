// Searching for the other base before anything of it has been seen. Its centre lies within
// 703 pixels across and 191 up or down of the own base's (the bases are placed in a band of the
// World) and more than 100 away one way or the other; nearer offsets are likelier. The search
// digs toward the likeliest unseen place for its distance, and gives a place up when the way
// there leads nowhere.
#pragma once

#include <bitset>

#include "opponent/compass.h"
#include "opponent/terrain_map.h"

namespace opponent {

class Explorer {
  public:
    void reset();
    // Where to dig next.
    Point goal(Point self, const TerrainMap& map);
    // The way to the current goal ended short of it, or the tank stood still too long.
    void giveUp();

    static constexpr int reachAcross = 703;
    static constexpr int reachUpDown = 191;
    static constexpr int block = 16;

  private:
    static constexpr int blockColumns = 2 * reachAcross / block + 1;
    static constexpr int blockRows = 2 * reachUpDown / block + 1;
    int blockIndex(Point map) const;
    bool seen(const TerrainMap& map, Point at) const;

    std::bitset<blockColumns * blockRows> givenUp_;
    bool haveGoal_ = false;
    Point goal_{};
    int framesOnGoal_ = 0;
};

}  // namespace opponent
