/*
 * Follows both tanks by trying small moves and keeping the one whose picture agrees best.
 * SelfTracker scores candidates against the remembered map; OtherTracker compares the new view
 * with the last clean one and adds up the steps. startRound comes first in a round, and update
 * must run on a view before a base found in it goes to sawOwnBase or sawItsBase, since both use
 * the tank column that update stored.
 */
#include "opponent/tracking.h"

#include <cstdlib>

namespace opponent {

namespace {

constexpr int sampleStep = 4;
constexpr int longestBlindSearch = 5;

// False for colours that move about or that TerrainMap::record stores as 0: they would count as
// disagreement where the ground is the same.
bool steady(uint8_t colour) {
    return colour != shotHeadColour && colour != shotTailColour && colour != barrelColour &&
           colour != 1 && colour != 2;
}

// Gives 0 or 1 for negative values too: -3 & 1 is 1, where -3 % 2 would be -1 and fail the parity
// comparisons.
int wrap2(int value) {
    return value & 1;
}

}  // namespace

int agreementWithMap(const View& view, const TerrainMap& map, Point topLeft,
                     std::span<const TankSeen> tanks) {
    int score = 0;
    for (int y = 1; y < viewHeight; y += sampleStep) {
        for (int x = 0; x < viewWidth; x += sampleStep) {
            const uint8_t colour = view.at(x, y);
            const uint8_t remembered = map.at(topLeft.x + x, topLeft.y + y);
            if (remembered == TerrainMap::unknown || !steady(colour) || nearTank({x, y}, tanks)) {
                continue;
            }
            score += colour == remembered ? 1 : -1;
        }
    }
    return score;
}

int agreementOfViews(const View& now, const View& before, Point shift) {
    const auto onTank = [](int x, int y) {
        return std::abs(x - viewTankColumn) <= 5 && std::abs(y - viewTankRow) <= 4;
    };
    int score = 0;
    for (int y = 1; y < viewHeight; y += sampleStep) {
        // A view that scrolled right by 2 shows at x what stood at x + 2 before, so a positive
        // shift means right or down.
        const int by = y + shift.y;
        for (int x = 0; x < viewWidth; x += sampleStep) {
            const int bx = x + shift.x;
            // The tank itself stays put in its view whatever it does.
            if (!View::inside(bx, by) || onTank(x, y) || onTank(bx, by)) {
                continue;
            }
            const uint8_t a = now.at(x, y);
            const uint8_t b = before.at(bx, by);
            if (steady(a) && steady(b)) {
                score += a == b ? 1 : -1;
            }
        }
    }
    return score;
}

// The bases always lie more than 100 pixels apart across or up and down.
bool plausibleBase(Point map) {
    return chebyshev(map, TerrainMap::origin) > 100;
}

void SelfTracker::startRound(int centreColumn) {
    position_ = TerrainMap::origin;
    centreColumn_ = centreColumn;
    // At the origin's x = 1024, column 38 gives parity 0 and column 39 gives 1023 & 1 = 1. update
    // holds later positions to this value.
    parity_ = wrap2(position_.x - (centreColumn - viewTankColumn));
    blindFrames_ = 0;
}

bool SelfTracker::update(const View& view, const ViewContents& seen, int player, Point keyStep,
                         const TerrainMap& map) {
    const std::optional<TankSeen> own = seen.tankOf(player);
    if (!own || own->centre.y != viewTankRow ||
        (own->centre.x != viewTankColumn && own->centre.x != viewTankColumn + 1)) {
        blindFrames_++;
        return false;
    }
    const int column = own->centre.x;
    direction_ = own->direction;
    const int frames = std::min(blindFrames_ + 1, longestBlindSearch);
    blindFrames_ = 0;
    const auto parityFits = [&](int x) { return wrap2(x - (column - viewTankColumn)) == parity_; };

    Point best = position_;
    int bestScore = -(1 << 30);
    bool anyFit = false;
    // Scores a position unless its x contradicts the tank's column: with parity 0 and the tank now
    // in column 39, x = 1024 is refused and 1025 accepted. Only a higher score replaces the best,
    // so on a tie the first one tried stays.
    const auto consider = [&](Point candidate, int bias) {
        if (!parityFits(candidate.x)) {
            return;
        }
        anyFit = true;
        const Point topLeft{candidate.x - column, candidate.y - viewTankRow};
        const int score = agreementWithMap(view, map, topLeft, seen.tankList()) + bias;
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    };
    if (frames == 1) {
        consider(position_, 0);
        if (keyStep.x != 0 || keyStep.y != 0) {
            consider({position_.x + keyStep.x, position_.y + keyStep.y}, 0);
        }
    }
    // Reached after missed frames, or when neither guess above fits the parity. The dx take in odd
    // and even steps, so some candidate always fits. The bias costs a point per pixel, which gives
    // equal matches to the shorter move.
    if (!anyFit) {
        for (int dy = -frames; dy <= frames; dy++) {
            for (int dx = -frames; dx <= frames; dx++) {
                consider({position_.x + dx, position_.y + dy}, -(std::abs(dx) + std::abs(dy)));
            }
        }
    }
    position_ = best;
    centreColumn_ = column;
    return true;
}

void SelfTracker::sawOwnBase(Point centre) {
    position_ = {TerrainMap::origin.x + centreColumn_ - centre.x,
                 TerrainMap::origin.y + viewTankRow - centre.y};
}

// The tank is taken to start at its base's centre. base_ is kept, so a base found earlier still
// serves until forgetBase.
void OtherTracker::startRound(const View& view, int centreColumn) {
    before_ = view;
    centreColumn_ = centreColumn;
    fromBase_ = {};
    blindFrames_ = 0;
    lost_ = false;
}

void OtherTracker::update(const View& view, const ViewContents& seen, int player) {
    const std::optional<TankSeen> tank = seen.tankOf(player);
    if (!tank || tank->centre.y != viewTankRow ||
        (tank->centre.x != viewTankColumn && tank->centre.x != viewTankColumn + 1)) {
        // before_ stays as it was, so the next clean view is matched with the last clean one
        // across the whole gap.
        blindFrames_++;
        return;
    }
    const int column = tank->centre.x;
    const int frames = std::min(blindFrames_ + 1, longestBlindSearch);
    blindFrames_ = 0;
    Point best{};
    int bestScore = -(1 << 30);
    for (int dy = -frames; dy <= frames; dy++) {
        for (int dx = -frames; dx <= frames; dx++) {
            // A change of column is an odd step; the view itself moves by whole cells.
            if (wrap2(dx) != wrap2(column - centreColumn_)) {
                continue;
            }
            // The view scrolls by the step less the change of column: a step right from column 38
            // to 39 gives 1 - 39 + 38 = 0, and one from 39 to 38 gives 2.
            const Point shift{dx - column + centreColumn_, dy};
            const int score =
                agreementOfViews(view, before_, shift) - 2 * (std::abs(dx) + std::abs(dy));
            if (score > bestScore) {
                bestScore = score;
                best = {dx, dy};
            }
        }
    }
    fromBase_.x += best.x;
    fromBase_.y += best.y;
    centreColumn_ = column;
    before_ = view;
}

void OtherTracker::sawBaseAt(Point map) {
    if (plausibleBase(map)) {
        base_ = map;
    }
}

void OtherTracker::sawTankAt(Point map) {
    if (!base_ && !lost_) {
        // The tank's place less its way from the base is the base: (1300, 520) less (20, -8) gives
        // (1280, 528). An implausible result is dropped.
        if (const Point base{map.x - fromBase_.x, map.y - fromBase_.y}; plausibleBase(base)) {
            base_ = base;
        }
    } else if (base_) {
        // With the base known, the sighting replaces the summed steps and whatever error they had
        // gathered.
        fromBase_ = {map.x - base_->x, map.y - base_->y};
    }
    lost_ = false;
}

void OtherTracker::sawItsBase(Point centre) {
    fromBase_ = {centreColumn_ - centre.x, viewTankRow - centre.y};
    lost_ = false;
}

std::optional<Point> OtherTracker::position() const {
    if (!base_ || lost_) {
        return std::nullopt;
    }
    return Point{base_->x + fromBase_.x, base_->y + fromBase_.y};
}

}  // namespace opponent
