// Following a way to a goal: plans with the path finder over a few frames, steers from cell to
// cell and, when the tank stands still against something it did not expect, tries aside.
#pragma once

#include <cstdint>

#include "opponent/compass.h"
#include "opponent/path_finder.h"
#include "opponent/terrain_map.h"

namespace opponent {

class Navigator {
  public:
    void reset();
    // The direction to steer in this frame toward `goal`, or noDirection once there.
    int steer(Point self, Point goal, const TerrainMap& map, uint32_t& random);
    // The goal has come no nearer for a long while (the way is shut, or it swings to and fro).
    bool stalled() const { return stalled_; }

  private:
    void plan(Point self, Point goal);

    PathFinder paths_;
    bool planned_ = false;
    Point plannedGoal_{};
    uint32_t plannedRevision_ = 0;
    int sincePlan_ = 0;
    size_t next_ = 0;
    Point lastSelf_{};
    int stillFrames_ = 0;
    int asideFrames_ = 0;
    int asideDirection_ = noDirection;
    int nearest_ = 1 << 30;
    int sinceNearer_ = 0;
    bool stalled_ = false;
};

// A small, fixed generator for the computer's own choices: the same seed, the same game.
inline uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace opponent
