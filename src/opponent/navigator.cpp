#include "opponent/navigator.h"

namespace opponent {

namespace {

constexpr int searchBudgetPerFrame = 2500;
constexpr int replanAfterFrames = 24;
// Through dirt a tank moves every third frame; standing longer than this it is held up.
constexpr int stuckAfterFrames = 9;
// Through dirt a pixel takes three frames; no nearer in this long, the tank goes to and fro.
constexpr int stallAfterFrames = 90;
// How far along the way to look for the cell nearest the tank.
constexpr size_t lookAhead = 16;

}  // namespace

void Navigator::reset() {
    planned_ = false;
    next_ = 0;
    stillFrames_ = 0;
    asideFrames_ = 0;
    sincePlan_ = 0;
}

void Navigator::plan(Point self, Point goal) {
    // A new goal drops the old way; a fresh look at the same goal keeps following the old way
    // until the new one is found.
    if (chebyshev(goal, plannedGoal_) > 6) {
        planned_ = false;
    }
    paths_.start(self, goal);
    plannedGoal_ = goal;
    sincePlan_ = 0;
}

int Navigator::steer(Point self, Point goal, const TerrainMap& map, uint32_t& random) {
    stillFrames_ = self == lastSelf_ ? stillFrames_ + 1 : 0;
    lastSelf_ = self;
    sincePlan_++;
    if (chebyshev(goal, plannedGoal_) > 6) {
        nearest_ = 1 << 30;  // a new goal
    }
    stalled_ = false;
    if (const int distance = chebyshev(self, goal); distance < nearest_) {
        nearest_ = distance;
        sinceNearer_ = 0;
    } else if (++sinceNearer_ > stallAfterFrames) {
        sinceNearer_ = 0;
        nearest_ = 1 << 30;
        stalled_ = true;
        stillFrames_ = stuckAfterFrames;  // try aside, then plan again
    }
    if (self == goal) {
        return noDirection;
    }
    if (asideFrames_ > 0) {
        asideFrames_--;
        return asideDirection_;
    }
    if (stillFrames_ >= stuckAfterFrames) {
        // Something unseen is in the way (the other tank, a corner of rock): try aside a
        // little, then think again.
        stillFrames_ = 0;
        const int ahead = directionOf(goal.x - self.x, goal.y - self.y);
        asideDirection_ = (ahead + ((nextRandom(random) & 1) != 0 ? 2 : 6)) & 7;
        asideFrames_ = 3 + static_cast<int>(nextRandom(random) % 6);
        if (!paths_.searching()) {
            plan(self, goal);
        }
        return asideDirection_;
    }
    const bool stale = map.revision() != plannedRevision_ && sincePlan_ >= replanAfterFrames;
    if (!paths_.searching() && (chebyshev(goal, plannedGoal_) > 6 || stale || !planned_)) {
        plan(self, goal);
        plannedRevision_ = map.revision();
    }
    if (paths_.searching() && paths_.advance(map, searchBudgetPerFrame)) {
        planned_ = true;
        next_ = 0;
    }
    const std::vector<Point>& path = paths_.path();
    if (!planned_ || path.empty()) {
        return directionOf(goal.x - self.x, goal.y - self.y);  // straight on meanwhile
    }
    // The nearest cell of the way a little ahead, and on from there once it is reached: the
    // tank has moved on while the way was being found.
    size_t nearest = next_;
    int nearestDistance = 1 << 30;
    for (size_t i = next_; i < path.size() && i < next_ + lookAhead; i++) {
        if (const int distance = chebyshev(self, path[i]); distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    next_ = nearest;
    if (nearestDistance == 0) {
        next_++;
    }
    if (next_ >= path.size()) {
        return directionOf(goal.x - self.x, goal.y - self.y);
    }
    if (nearestDistance > PathFinder::cell * 2 && !paths_.searching()) {
        plan(self, goal);  // pushed off the way
    }
    const Point to = path[next_];
    return directionOf(to.x - self.x, to.y - self.y);
}

}  // namespace opponent
