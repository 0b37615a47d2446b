#include "opponent/brain.h"

#include <cstdlib>

#include "opponent/aiming.h"

namespace opponent {

namespace {

constexpr int fullMeter = 43;  // columns: 11008 and more
constexpr int baseZone = 14;   // a base serves a tank this near its centre, either way
constexpr int meterStep = 256;
constexpr int closestApproach = 9;
constexpr int dangerDistance = 44;
constexpr int longestBlindDrive = 8;
// Energy per pixel of the way home, reckoned a little high: ways bend.
constexpr int homeCostPerPixel = tunnelCostPerPixel + 2;

}  // namespace

bool openAround(const TerrainMap& map, Point centre) {
    for (int y = -3; y <= 3; y++) {
        for (int x = -3; x <= 3; x++) {
            if (map.groundAt(centre.x + x, centre.y + y) != Ground::open) {
                return false;
            }
        }
    }
    return true;
}

Brain::Brain(Level level, uint32_t seed) : traits_(traitsOf(level)), random_(seed | 1) {}

void Brain::startMatch() {
    startRound();
}

void Brain::startRound() {
    explorer_.reset();
    navigator_.reset();
    aim_ = Aim::search;
    burstFrames_ = 0;
}

bool Brain::needsHome(const Senses& senses) const {
    const int way = chebyshev(senses.self, TerrainMap::origin);
    const int cost = way * homeCostPerPixel;
    return senses.own.energy * meterStep < cost + traits_.homeMargin;
}

KeyIntent Brain::go(const Senses& senses, Point goal, const TerrainMap& map) {
    return {navigator_.steer(senses.self, goal, map, random_), false};
}

KeyIntent Brain::decide(const Senses& senses, const TerrainMap& map) {
    if (!senses.selfSeen) {
        // Static: keep on as before for a moment, as a person would.
        if (++blindFrames_ > longestBlindDrive) {
            lastDirection_ = noDirection;
        }
        return {lastDirection_, false};
    }
    blindFrames_ = 0;
    const KeyIntent intent = judge(senses, map);
    lastDirection_ = intent.direction;
    return intent;
}

KeyIntent Brain::judge(const Senses& senses, const TerrainMap& map) {
    const bool atHome = chebyshev(senses.self, TerrainMap::origin) <= baseZone - 4;
    if (aim_ == Aim::refuel && (senses.own.energy >= fullMeter && senses.own.shield >= fullMeter)) {
        aim_ = Aim::search;
    }
    const bool retreat = senses.own.shield <= traits_.shieldRetreat &&
                         senses.own.shield < senses.other.shield && !atHome;
    if (needsHome(senses) || retreat) {
        aim_ = Aim::home;
    }
    if (aim_ == Aim::home && atHome) {
        aim_ = Aim::refuel;
    }

    // Firing back beats stepping aside: the shots already on their way hit either way, the
    // other's shield goes down only by firing.
    std::optional<KeyIntent> move;
    if (senses.otherInView) {
        move = fight(senses, map);
        if (move && (move->fire || move->direction == burstDirection_)) {
            return *move;
        }
    }
    if (traits_.dodges) {
        if (const std::optional<KeyIntent> away = dodge(senses, map)) {
            return *away;
        }
    }
    if (move) {
        return *move;
    }
    switch (aim_) {
        case Aim::home:
            return go(senses, TerrainMap::origin, map);
        case Aim::refuel:
            return go(senses, TerrainMap::origin, map);
        default:
            break;
    }
    if (senses.otherInView) {
        aim_ = Aim::fight;
        return go(senses, senses.otherAt, map);
    }
    if (senses.otherEstimate) {
        aim_ = Aim::hunt;
        return go(senses, *senses.otherEstimate, map);
    }
    if (senses.otherBase) {
        aim_ = Aim::hunt;
        return go(senses, *senses.otherBase, map);
    }
    aim_ = Aim::search;
    const KeyIntent intent = go(senses, explorer_.goal(senses.self, map), map);
    if (navigator_.stalled()) {
        explorer_.giveUp();
    }
    return intent;
}

std::optional<KeyIntent> Brain::dodge(const Senses& senses, const TerrainMap& map) {
    for (int i = 0; i < senses.shotCount; i++) {
        const ShotInMap& shot = senses.shots[i];
        const std::optional<Pass> pass = shotPass(shot.head, shot.direction, senses.self);
        if (!pass || pass->miss > 4 || pass->along > dangerDistance ||
            !clearPath(map, shot.head, shot.direction, pass->along - 1)) {
            continue;
        }
        // Sideways out of its line, where the ground lets the tank move at once.
        for (int turn : {2, 6}) {
            const int d = (shot.direction + turn) & 7;
            const Point to{senses.self.x + 2 * stepX[d], senses.self.y + 2 * stepY[d]};
            if (openAround(map, to)) {
                return KeyIntent{d, false};
            }
        }
    }
    return std::nullopt;
}

int Brain::lineUp(const Senses& senses, Point target, const TerrainMap& map) {
    // The step after which a shot would pass the other tank closest, through open ground.
    int best = noDirection;
    int bestScore = 1 << 30;
    for (int d = 0; d < 8; d++) {
        const Point to{senses.self.x + stepX[d], senses.self.y + stepY[d]};
        if (chebyshev(to, target) < closestApproach) {
            continue;
        }
        int miss = 1 << 20;
        for (int aim = 0; aim < 8; aim++) {
            if (const std::optional<Pass> pass = shotPass(to, aim, target)) {
                miss = std::min(miss, pass->miss);
            }
        }
        const int score = miss * 8 + (openAround(map, to) ? 0 : 12);
        if (score < bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

std::optional<KeyIntent> Brain::fight(const Senses& senses, const TerrainMap& map) {
    Point target = senses.otherAt;
    if (traits_.leads) {
        // A quick player leads a moving target by the shot's flight.
        const int flight = chebyshev(senses.self, target) / 4;
        target.x += senses.otherMotion.x * flight;
        target.y += senses.otherMotion.y * flight;
    }
    if (burstFrames_ > 0) {
        burstFrames_--;
    }
    const std::optional<int> line = lineOfFire(senses.self, target, traits_.aimSlack);
    if (line) {
        const std::optional<Pass> pass = shotPass(senses.self, *line, target);
        const bool open = clearPath(map, senses.self, *line, pass->along);
        // Shots dig a way through a little dirt faster than the tank does; further off it costs
        // more energy than it saves.
        const bool digThrough = pass->along < 12 || (traits_.fastDigs && pass->along < 32 &&
                                                     senses.own.energy > fullMeter / 3);
        if (open || digThrough) {
            aim_ = Aim::fight;
            if (burstFrames_ == 0) {
                burstDirection_ = *line;
                burstFrames_ = 8;
            }
            if (senses.selfDirection != burstDirection_) {
                return KeyIntent{burstDirection_, false};  // a tap turns the tank
            }
            if (!open) {
                // Shots dig ahead: move in behind them while they clear the way.
                return KeyIntent{burstDirection_, true};
            }
            return KeyIntent{noDirection, true};
        }
    }
    if (aim_ == Aim::home || aim_ == Aim::refuel) {
        return std::nullopt;
    }
    aim_ = Aim::fight;
    if (chebyshev(senses.self, target) > 30) {
        return std::nullopt;  // come nearer first, the usual way
    }
    const int step = lineUp(senses, target, map);
    if (step == noDirection) {
        return std::nullopt;
    }
    return KeyIntent{step, false};
}

}  // namespace opponent
