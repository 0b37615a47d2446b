#include "opponent/explorer.h"

#include <cstdlib>

namespace opponent {

namespace {

constexpr int legStep = 40;
// The World is 1024 wide; from any base no tunnel gets further than this to either side.
constexpr int farthest = 860;
// A leg that gets no further in this long (going home and back included) is given up.
constexpr int giveUpAfterFrames = 3000;

}  // namespace

void Explorer::reset(bool eastFirst) {
    row_ = 0;
    leg_ = 0;
    firstSide_ = eastFirst ? 1 : -1;
    for (auto& row : reached_) {
        row = {TerrainMap::origin.x, TerrainMap::origin.x};
    }
}

void Explorer::nextLeg() {
    leg_++;
    if (leg_ > 1) {
        leg_ = 0;
        row_++;
    }
}

bool Explorer::blockedAhead(Point from, int side, const TerrainMap& map) const {
    // Rock across most of the way ahead: the World's edge or a wall of rock.
    int rock = 0;
    int seen = 0;
    for (int x = 6; x <= 30; x += 2) {
        for (int y = -4; y <= 4; y += 2) {
            const Ground ground = map.groundAt(from.x + side * x, from.y + y);
            if (ground != Ground::unknown) {
                seen++;
                rock += ground == Ground::solid;
            }
        }
    }
    return seen > 20 && rock * 3 > seen * 2;
}

Point Explorer::goal(Point self, const TerrainMap& map) {
    while (!exhausted()) {
        const int side = leg_ == 0 ? firstSide_ : -firstSide_;
        const int y = TerrainMap::origin.y + rowOffsets[row_];
        int& reached = reached_[row_][leg_];
        if (std::abs(self.y - y) <= 3 && side * (self.x - reached) > 0) {
            reached = self.x;
            idleFrames_ = 0;
        }
        const Point end{reached, y};
        if (side * (reached - TerrainMap::origin.x) >= farthest || blockedAhead(end, side, map) ||
            ++idleFrames_ > giveUpAfterFrames) {
            nextLeg();
            idleFrames_ = 0;
            continue;
        }
        if (chebyshev(self, end) > legStep) {
            return end;  // back to where this leg got to
        }
        return {reached + side * legStep, y};
    }
    return TerrainMap::origin;
}

}  // namespace opponent
