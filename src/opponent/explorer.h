// Searching for the other base before anything of it has been seen. Its centre lies within
// 703 pixels across and 191 up or down of the own base's (the bases are placed in a band of the
// World) and more than 100 away one way or the other; nearer offsets are likelier. How far the
// tank has been each way narrows where in the band the own base, and so the other, can lie. The
// search digs toward the likeliest unseen place for its distance, and gives a place up when the way
// there leads nowhere.
#pragma once

#include <bitset>

#include "opponent/compass.h"
#include "opponent/terrain_map.h"

namespace opponent {

class Explorer {
  public:
    // A new round: the goals start afresh; what it learnt of the World's bounds stays.
    void reset();
    void startMatch();
    // Where to dig next.
    Point goal(Point self, const TerrainMap& map);
    // The way to the current goal ended short of it, or the tank stood still too long.
    void giveUp();
    // The tank stood at `self`: the World reaches at least 40 pixels beyond every place a tank
    // can stand, which bounds where in the World the own base, and so the other, can lie.
    void visited(Point self);

    static constexpr int reachAcross = 703;
    static constexpr int reachUpDown = 191;
    static constexpr int block = 16;

  private:
    static constexpr int blockColumns = 2 * reachAcross / block + 1;
    static constexpr int blockRows = 2 * reachUpDown / block + 1;
    int blockIndex(Point map) const;
    bool seen(const TerrainMap& map, Point at) const;

    std::bitset<blockColumns * blockRows> givenUp_;
    // The furthest the tank has been from its base each way, over the whole match.
    Point reachedLow_{};
    Point reachedHigh_{};
    bool haveGoal_ = false;
    Point goal_{};
    int framesOnGoal_ = 0;
};

}  // namespace opponent
