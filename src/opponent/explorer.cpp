#include "opponent/explorer.h"

#include <algorithm>
#include <cstdlib>

namespace opponent {

namespace {

// A goal that takes longer than this (refuelling included) is given up.
constexpr int patienceFrames = 2500;
// The view reaches this far from the tank; a base is seen by any of its corners.
constexpr int seenFrom = 30;
// The World, the band its base centres lie in, and how near its edges a tank can come.
constexpr int worldWidth = 1024;
constexpr int worldHeight = 512;
constexpr int baseLeft = 160, baseRight = 863, baseTop = 160, baseBottom = 351;
constexpr int edge = 40;
// Blocks each way around a goal given up that go with it.
constexpr int giveUpAround = 2;

}  // namespace

void Explorer::reset() {
    givenUp_.reset();
    haveGoal_ = false;
    framesOnGoal_ = 0;
}

void Explorer::startMatch() {
    reset();
    reachedLow_ = {};
    reachedHigh_ = {};
}

void Explorer::visited(Point self) {
    const Point offset{self.x - TerrainMap::origin.x, self.y - TerrainMap::origin.y};
    reachedLow_ = {std::min(reachedLow_.x, offset.x), std::min(reachedLow_.y, offset.y)};
    reachedHigh_ = {std::max(reachedHigh_.x, offset.x), std::max(reachedHigh_.y, offset.y)};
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
        // What kept it from one place most likely keeps it from the places around too.
        for (int dy = -giveUpAround; dy <= giveUpAround; dy++) {
            for (int dx = -giveUpAround; dx <= giveUpAround; dx++) {
                if (const int index = blockIndex({goal_.x + dx * block, goal_.y + dy * block});
                    index >= 0) {
                    givenUp_.set(index);
                }
            }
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
    // Where the own base can lie in the World, and so the other base's offset.
    const int ownLeft = std::max(baseLeft, edge - reachedLow_.x);
    const int ownRight = std::min(baseRight, worldWidth - 1 - edge - reachedHigh_.x);
    const int ownTop = std::max(baseTop, edge - reachedLow_.y);
    const int ownBottom = std::min(baseBottom, worldHeight - 1 - edge - reachedHigh_.y);
    const int lowX = baseLeft - ownRight - block / 2, highX = baseRight - ownLeft + block / 2;
    const int lowY = baseTop - ownBottom - block / 2, highY = baseBottom - ownTop + block / 2;
    double bestScore = -1;
    for (int row = 0; row < blockRows; row++) {
        const int dy = row * block + block / 2 - reachUpDown;
        if (dy < lowY || dy > highY) {
            continue;
        }
        for (int column = 0; column < blockColumns; column++) {
            const int dx = column * block + block / 2 - reachAcross;
            if ((std::abs(dx) <= 100 && std::abs(dy) <= 100) || dx < lowX || dx > highX ||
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
