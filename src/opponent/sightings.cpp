/*
 * Recognises tanks, shots and a base's corner in one view purely by patterns of coloured pixels.
 * lookAt() scans the view once: a barrel pixel is tried as a tank's centre and checked against the
 * full outline, and a shot's tail is paired with the head beside it. The tanks found can then be
 * passed to findBaseCentre(), which ignores pixels close to them when it looks for walls.
 */
#include "opponent/sightings.h"

namespace opponent {

namespace {

constexpr int baseHalf = 17;  // the walls stand 17 pixels from the base's centre
// A tank shows ten or eleven pixels of hull; the debris of a hit may cover most of them.
constexpr int minimumHullPixels = 3;

// Pixels outside the view match no colour, so callers may probe past its edges.
bool isColour(const View& view, int x, int y, uint8_t colour) {
    return View::inside(x, y) && view.at(x, y) == colour;
}

// Every pixel of the outline in a tank's colours (shots, debris or the other tank close by may
// lie on it): a barrel beside a base wall of the hull's colour is no tank.
bool wholeTank(const View& view, int x, int y, int direction, uint8_t hull) {
    int hullPixels = 0;
    for (int dy = -3; dy <= 3; dy++) {
        for (int dx = -3; dx <= 3; dx++) {
            // Outline pixels beyond the view are skipped, so a tank partly cut off by the edge can
            // still match on what shows.
            if (!tankCovers(direction, dx, dy) || !View::inside(x + dx, y + dy)) {
                continue;
            }
            const uint8_t colour = view.at(x + dx, y + dy);
            if (colour == hull) {
                hullPixels++;
            } else if (colour != barrelColour && colour != 1 && colour != 2 &&
                       colour != hullColour(1) && colour != hullColour(2) &&
                       colour != shotHeadColour && colour != shotTailColour) {
                return false;
            }
        }
    }
    // Tolerated colours alone are not enough: without some hull showing, a patch of debris could
    // pass.
    return hullPixels >= minimumHullPixels;
}

// The centre counts as barrel: the pixel behind it must be hull, and the barrel must run on three
// more pixels ahead, or two on a slant. The hull's colour less 8 is the player's number.
std::optional<TankSeen> tankCentredAt(const View& view, int x, int y) {
    for (int d = 0; d < 8; d++) {
        const int dx = stepX[d];
        const int dy = stepY[d];
        const uint8_t behind = View::inside(x - dx, y - dy) ? view.at(x - dx, y - dy) : uint8_t{0};
        if (behind != hullColour(1) && behind != hullColour(2)) {
            continue;
        }
        const int barrel = diagonal(d) ? 2 : 3;
        bool whole = true;
        for (int k = 1; k <= barrel && whole; k++) {
            whole = isColour(view, x + k * dx, y + k * dy, barrelColour);
        }
        if (whole && wholeTank(view, x, y, d, behind)) {
            return TankSeen{{x, y}, d, behind - 8};
        }
    }
    return std::nullopt;
}

}  // namespace

// Picks the player's tank nearest to where a view's own tank stands, which settles it when several
// match. On a tie the first found in scan order stays.
std::optional<TankSeen> ViewContents::tankOf(int player) const {
    std::optional<TankSeen> best;
    int bestDistance = 1 << 30;
    for (const TankSeen& tank : tankList()) {
        const int distance = chebyshev(tank.centre, {viewTankColumn, viewTankRow});
        if (tank.player == player && distance < bestDistance) {
            best = tank;
            bestDistance = distance;
        }
    }
    return best;
}

ViewContents lookAt(const View& view) {
    ViewContents seen;
    for (int y = 0; y < viewHeight; y++) {
        for (int x = 0; x < viewWidth; x++) {
            const uint8_t colour = view.at(x, y);
            // Once the array is full, further tanks are ignored; shots have their own limit below.
            if (colour == barrelColour && seen.tankCount < maxTanksSeen) {
                if (const std::optional<TankSeen> tank = tankCentredAt(view, x, y)) {
                    seen.tanks[seen.tankCount++] = *tank;
                }
            } else if (colour == shotTailColour && seen.shotCount < maxShotsSeen) {
                for (int d = 0; d < 8; d++) {
                    if (isColour(view, x + stepX[d], y + stepY[d], shotHeadColour)) {
                        // Stored at the head, with the direction from tail to head: a tail at (10,
                        // 20) with its head at (11, 20) is a shot at (11, 20) going east.
                        seen.shots[seen.shotCount++] = {{x + stepX[d], y + stepY[d]}, d};
                        break;
                    }
                }
            }
        }
    }
    return seen;
}

bool tankCovers(int direction, int x, int y) {
    // The tank's outline pointing north and north-east; the other six are turned and mirrored.
    static constexpr const char* straight[7] = {"...X...", ".X.X.X.", ".XXXXX.", ".XXXXX.",
                                                ".XXXXX.", ".XXXXX.", ".X...X."};
    static constexpr const char* slanted[7] = {"...X...", "..XX.X.", ".XXXX..", "XXXXXXX",
                                               "..XXXX.", "...XX..", "...X..."};
    // Shifts offsets from the centre into table indices, so x and y must lie within -3..3.
    const int r = y + 3;
    const int c = x + 3;
    switch (direction) {
        case 0:
            return straight[r][c] == 'X';
        case 2:
            // A quarter turn: the east barrel's tip at x 3, y 0 has c 6 and r 3, and so reads
            // straight[0][3], the tip of the north outline.
            return straight[6 - c][r] == 'X';
        case 4:
            return straight[6 - r][c] == 'X';
        case 6:
            return straight[c][r] == 'X';
        case 1:
            return slanted[r][c] == 'X';
        case 3:
            return slanted[6 - r][c] == 'X';
        case 5:
            return slanted[6 - r][6 - c] == 'X';
        default:
            return slanted[r][6 - c] == 'X';
    }
}

bool nearTank(Point pixel, std::span<const TankSeen> tanks) {
    for (const TankSeen& tank : tanks) {
        // Three pixels each way is the whole 7 x 7 square that holds a tank's outline.
        if (chebyshev(pixel, tank.centre) <= 3) {
            return true;
        }
    }
    return false;
}

std::optional<Point> findBaseCentre(const View& view, uint8_t wallColour,
                                    std::span<const TankSeen> tanks) {
    // A hull may share the wall's colour, so pixels near a known tank do not count as wall.
    const auto wall = [&](int x, int y) {
        return isColour(view, x, y, wallColour) && !nearTank({x, y}, tanks);
    };
    for (int y = 0; y < viewHeight; y++) {
        for (int x = 0; x < viewWidth; x++) {
            if (!wall(x, y)) {
                continue;
            }
            // An L of three pixels each way; the wall runs on past the view's edge unseen.
            for (int sx : {1, -1}) {
                for (int sy : {1, -1}) {
                    // The pixels just outside the corner must be in view and not wall, or a wall
                    // cut off by the view's edge would pass for a corner.
                    if (wall(x + sx, y) && wall(x + 2 * sx, y) && wall(x, y + sy) &&
                        wall(x, y + 2 * sy) && View::inside(x - sx, y) && !wall(x - sx, y) &&
                        View::inside(x, y - sy) && !wall(x, y - sy)) {
                        // sx and sy point inward from the corner: a top-left corner at (10, 12)
                        // gives (27, 29). The centre may lie outside the view, as (70, 60) gives
                        // (87, 77).
                        return Point{x + sx * baseHalf, y + sy * baseHalf};
                    }
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace opponent
