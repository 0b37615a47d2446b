#include "opponent/explorer.h"

#include <cstdlib>

namespace opponent {

namespace {

// A goal that takes longer than this (refuelling included) is given up.
constexpr int patienceFrames = 2500;
// The view reaches this far from the tank; a base is seen by any of its corners.
constexpr int seenFrom = 30;

}  // namespace

void Explorer::reset() {
    givenUp_.reset();
    haveGoal_ = false;
    framesOnGoal_ = 0;
}

int Explorer::blockIndex(Point map) const {
    const int column = (map.x - TerrainMap::origin.x + reachAcross) / block;
    const int row = (map.y - TerrainMap::origin.y + reachUpDown) / block;
    if (column < 0 || row < 0 || column >= blockColumns || row >= blockRows) {
        return -1;
    }
    return row * blockColumns + column;
}

bool Explorer::seen(const TerrainMap& map, Point at) const {
    return map.at(at.x, at.y) != TerrainMap::unknown;
}

void Explorer::giveUp() {
    if (haveGoal_) {
        if (const int index = blockIndex(goal_); index >= 0) {
            givenUp_.set(index);
        }
        haveGoal_ = false;
    }
}

Point Explorer::goal(Point self, const TerrainMap& map) {
    framesOnGoal_++;
    if (haveGoal_ && (seen(map, goal_) || chebyshev(self, goal_) <= seenFrom / 2)) {
        haveGoal_ = false;
    }
    if (haveGoal_ && framesOnGoal_ > patienceFrames) {
        giveUp();
    }
    if (haveGoal_) {
        return goal_;
    }
    // The likeliest unseen block for its distance: the chance of an offset falls off linearly
    // each way (the difference of two even draws).
    double bestScore = -1;
    for (int row = 0; row < blockRows; row++) {
        const int dy = row * block + block / 2 - reachUpDown;
        for (int column = 0; column < blockColumns; column++) {
            const int dx = column * block + block / 2 - reachAcross;
            if ((std::abs(dx) <= 100 && std::abs(dy) <= 100) ||
                givenUp_[row * blockColumns + column]) {
                continue;
            }
            const Point at{TerrainMap::origin.x + dx, TerrainMap::origin.y + dy};
            if (seen(map, at)) {
                continue;
            }
            const double likelihood =
                double(reachAcross + 1 - std::abs(dx)) * double(reachUpDown + 1 - std::abs(dy));
            const double score = likelihood / double(chebyshev(self, at) + 60);
            if (score > bestScore) {
                bestScore = score;
                goal_ = at;
            }
        }
    }
    if (bestScore < 0) {
        givenUp_.reset();  // everything looked at: start over
        return TerrainMap::origin;
    }
    haveGoal_ = true;
    framesOnGoal_ = 0;
    return goal_;
}

}  // namespace opponent
