/*
 * Follows a shot pixel by pixel in one of eight directions, to tell how near it passes a target
 * and what lies on the way. shotPass measures the pass; lineOfFire compares it over the
 * directions, and reachAlong cuts it to where the target first comes within reach. clearPath,
 * groundAlong and meetsBaseWall then walk the length their caller gives them.
 */
#include "opponent/aiming.h"

#include <cstdlib>

namespace opponent {

namespace {

constexpr int longestShot = 120;
constexpr int reach = 3;  // anything this near the other tank's centre takes the hit

// The first pixel of its way that a shot can meet: nearer ones are its own tank's. Slanting,
// the third pixel already lies more than three from the centre.
int firstMet(int direction) {
    return diagonal(direction) ? 3 : 4;
}

int nearness(int dx, int dy) {
    // The game's measure: Euclidean (truncated) near by, the larger part further out.
    dx = std::abs(dx);
    dy = std::abs(dy);
    if (dx <= 10 && dy <= 10) {
        int k = 0;
        while ((k + 1) * (k + 1) <= dx * dx + dy * dy) {
            k++;
        }
        return k;
    }
    return dx > dy ? dx : dy;
}

}  // namespace

std::optional<Pass> shotPass(Point from, int direction, Point target) {
    std::optional<Pass> best;
    for (int k = 1; k <= longestShot; k++) {
        const int miss = nearness(from.x + k * stepX[direction] - target.x,
                                  from.y + k * stepY[direction] - target.y);
        // The first of equal passes stays: for a target (20, 2) away and steps of (1, 0), pixels
        // 18 to 22 all miss by 2, so `along` is 18.
        if (!best || miss < best->miss) {
            best = Pass{miss, k};
        } else if (miss > best->miss + 4) {
            // The margin of 4 matters because the measure can rise while the shot still closes in:
            // 11 at (11, 10), then 14 at (10, 10).
            break;
        }
    }
    // Closest on the last pixel tried counts as out of range, so a returned `along` is at most
    // 119.
    if (best && best->along >= longestShot) {
        return std::nullopt;
    }
    return best;
}

std::optional<int> lineOfFire(Point from, Point target, int slack) {
    std::optional<int> best;
    // One past the slack, so a miss equal to it still counts.
    int bestMiss = slack + 1;
    for (int d = 0; d < 8; d++) {
        const std::optional<Pass> pass = shotPass(from, d, target);
        if (pass && pass->miss < bestMiss) {
            bestMiss = pass->miss;
            best = d;
        }
    }
    return best;
}

bool clearPath(const TerrainMap& map, Point from, int direction, int along) {
    // Straight with `along` 20, this looks at pixels 4 to 16; with 7 or less it looks at none and
    // the path is clear.
    for (int k = firstMet(direction); k < along - reach; k++) {
        const Ground ground =
            map.groundAt(from.x + k * stepX[direction], from.y + k * stepY[direction]);
        if (ground != Ground::open) {
            return false;
        }
    }
    return true;
}

namespace {

// Unknown ranks above dirt, so a way with both reports unknown.
int hardness(Ground ground) {
    switch (ground) {
        case Ground::open:
            return 0;
        case Ground::dirt:
            return 1;
        case Ground::unknown:
            return 2;
        case Ground::solid:
            break;
    }
    return 3;
}

Ground harder(Ground a, Ground b) {
    return hardness(a) >= hardness(b) ? a : b;
}

}  // namespace

Ground groundAlong(const TerrainMap& map, Point from, int direction, int along) {
    Ground worst = Ground::open;
    // Goes right up to `along`, without taking off `reach` as clearPath does, which suits a length
    // from reachAlong.
    for (int k = firstMet(direction); k < along && worst != Ground::solid; k++) {
        worst = harder(worst,
                       map.groundAt(from.x + k * stepX[direction], from.y + k * stepY[direction]));
    }
    return worst;
}

int reachAlong(Point from, int direction, Point target) {
    const std::optional<Pass> pass = shotPass(from, direction, target);
    const int longest = pass ? pass->along : longestShot;
    for (int k = 1; k < longest; k++) {
        if (nearness(from.x + k * stepX[direction] - target.x,
                     from.y + k * stepY[direction] - target.y) <= reach) {
            return k;
        }
    }
    return longest;
}

bool meetsBaseWall(Point from, int direction, int along, Point base) {
    constexpr int half = 17;    // the walls stand this far from the centre
    constexpr int opening = 3;  // the openings reach this far either side of its column
    for (int k = firstMet(direction); k < along; k++) {
        const int dx = std::abs(from.x + k * stepX[direction] - base.x);
        const int dy = std::abs(from.y + k * stepY[direction] - base.y);
        // The side walls are unbroken; above and below, (2, 17) is in an opening and (4, 17) is
        // wall.
        if ((dx == half && dy <= half) || (dy == half && dx > opening && dx <= half)) {
            return true;
        }
    }
    return false;
}

Ground groundBetween(const TerrainMap& map, Point from, Point to) {
    const int steps = chebyshev(from, to);
    Ground worst = Ground::open;
    // For equal points `steps` is 0, but then the loop never runs, so nothing is divided by it.
    for (int k = 4; k < steps - reach && worst != Ground::solid; k++) {
        worst = harder(worst, map.groundAt(from.x + (to.x - from.x) * k / steps,
                                           from.y + (to.y - from.y) * k / steps));
    }
    return worst;
}

}  // namespace opponent
