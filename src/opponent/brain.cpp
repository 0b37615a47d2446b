#include "opponent/brain.h"

#include <algorithm>
#include <cstdlib>

#include "opponent/aiming.h"

namespace opponent {

namespace {

constexpr int fullMeter = 43;  // columns: 11008 and more
constexpr int baseZone = 14;   // a base serves a tank this near its centre, either way
constexpr int baseHalf = 17;   // its walls stand this far from the centre
constexpr int meterStep = 256;
constexpr int closestApproach = 9;
constexpr int dangerDistance = 44;
constexpr int longestBlindDrive = 8;
// A tank that has stood this long is worth shots that chew through dirt to it.
constexpr int stillBeforeChewing = 6;
// Shots cost energy; with less than this to spare it keeps them for a tank in the open.
constexpr int chewingReserve = 2400;
// A barrel reaches this far as a threat: about a view.
constexpr int threatReach = 76;
// Moving this far, or a change in the other's shield, counts as getting somewhere.
constexpr int progressDistance = 10;
// The other-side approach comes in from this far off the target.
constexpr int sideOffset = 26;
// A beginner's lapse: how long it forgets, and how often it stops to think.
constexpr int lapseLength = 250;
constexpr int hesitateEvery = 45;
// After shots that did nothing it lines up this near the middle, for this long.
constexpr int carefulSlack = 2;
constexpr int carefulFrames = 300;
// Once stepping aside, it keeps on this long.
constexpr int sidestepLength = 3;
// Firing this long without the other's shield going down, it stops chewing for a while.
constexpr int wastedFireFrames = 90;

// Energy per pixel of the way home as far as the map tells: a tunnel is cheap, dirt dear, and
// what it has not seen may be dirt or a way round rock.
int homeCostOf(Ground ground) {
    switch (ground) {
        case Ground::open:
            return tunnelCostPerPixel + 1;
        case Ground::dirt:
            return dirtCostPerPixel;
        case Ground::unknown:
        case Ground::solid:
            break;
    }
    return dirtCostPerPixel + 3;
}

bool insideBase(Point at, Point base) {
    return std::abs(at.x - base.x) < baseHalf && std::abs(at.y - base.y) < baseHalf;
}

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

const char* Brain::aimName() const {
    static constexpr const char* names[] = {"search", "hunt", "fight", "home", "refuel"};
    return names[static_cast<int>(aim_)];
}

Brain::Brain(Level level, uint32_t seed) : traits_(traitsOf(level)), random_(seed | 1) {}

void Brain::startMatch() {
    startRound();
    explorer_.startMatch();
}

void Brain::startRound() {
    explorer_.reset();
    navigator_.reset();
    aim_ = Aim::search;
    burstFrames_ = 0;
    approach_ = Approach::direct;
    sinceProgress_ = 0;
    sideReached_ = false;
    lapseFrames_ = 0;
    hesitateFrames_ = 0;
    trailSteps_ = 0;
    sidestepFrames_ = 0;
}

int Brain::spareEnergy(const Senses& senses, const TerrainMap& map) const {
    // Sampled along the straight way back, with a quarter more for the bends.
    const Point home = TerrainMap::origin;
    const int way = chebyshev(senses.self, home);
    constexpr int sampleEvery = 4;
    int cost = 0;
    for (int k = 0; k < way; k += sampleEvery) {
        const Point at{senses.self.x + (home.x - senses.self.x) * k / way,
                       senses.self.y + (home.y - senses.self.y) * k / way};
        cost += sampleEvery * homeCostOf(map.groundAt(at.x, at.y));
    }
    // Back the way it came is all tunnel, however long.
    cost = std::min(cost, trailSteps_ * homeCostOf(Ground::open));
    cost += cost / 4;
    return senses.own.energy * meterStep - cost - traits_.homeMargin;
}

KeyIntent Brain::go(const Senses& senses, Point goal, const TerrainMap& map) {
    goal_ = goal;
    const int direction = navigator_.steer(senses.self, goal, map, random_);
    if (traits_.dodges && direction != noDirection) {
        // Wait rather than drive into the other's barrel line.
        const Point to{senses.self.x + stepX[direction], senses.self.y + stepY[direction]};
        if (inLineOfFire(senses, map, to) && !inLineOfFire(senses, map, senses.self)) {
            return {};
        }
    }
    return {direction, false};
}

KeyIntent Brain::decide(const Senses& senses, const TerrainMap& map) {
    frame_++;
    if (!senses.selfSeen) {
        // Static: keep on as before for a moment, as a person would.
        if (++blindFrames_ > longestBlindDrive) {
            lastDirection_ = noDirection;
        }
        return {lastDirection_, false};
    }
    blindFrames_ = 0;
    KeyIntent intent = judge(senses, map);
    firing_ = intent.fire;
    if (traits_.lapseEvery > 0) {
        // A beginner now and then stops to think, and forgets where the other went.
        if (hesitateFrames_ > 0) {
            hesitateFrames_--;
            intent.direction = noDirection;
        } else if (nextRandom(random_) % hesitateEvery == 0) {
            hesitateFrames_ = 3 + static_cast<int>(nextRandom(random_) % 8);
        }
        if (lapseFrames_ > 0) {
            lapseFrames_--;
        } else if (nextRandom(random_) % static_cast<uint32_t>(traits_.lapseEvery) == 0) {
            lapseFrames_ = lapseLength;
        }
    }
    lastDirection_ = intent.direction;
    return intent;
}

void Brain::watchProgress(const Senses& senses, bool firing) {
    const bool refuelling = aim_ == Aim::refuel;
    if (senses.other.shield < otherShieldSeen_) {
        wastedFrames_ = 0;
    } else if (firing && ++wastedFrames_ > wastedFireFrames) {
        // Shot after shot and nothing to show for it: dirt too deep, or something that stops
        // shots that it took for dirt.
        noChewingUntil_ = frame_ + traits_.patienceFrames;
        carefulUntil_ = frame_ + carefulFrames;
        changeApproach(senses);
        return;
    }
    if (refuelling || chebyshev(senses.self, anchor_) >= progressDistance ||
        senses.other.shield < otherShieldSeen_) {
        anchor_ = senses.self;
        otherShieldSeen_ = senses.other.shield;
        sinceProgress_ = 0;
        return;
    }
    otherShieldSeen_ = senses.other.shield;
    if (++sinceProgress_ < traits_.patienceFrames) {
        return;
    }
    changeApproach(senses);
}

void Brain::changeApproach(const Senses& senses) {
    // Stuck: come at it some other way.
    sinceProgress_ = 0;
    wastedFrames_ = 0;
    anchor_ = senses.self;
    switch (approach_) {
        case Approach::direct:
            approach_ = Approach::otherSide;
            break;
        case Approach::otherSide:
            approach_ = Approach::digStraight;
            break;
        case Approach::digStraight:
            approach_ = Approach::homeFirst;
            break;
        case Approach::homeFirst:
            approach_ = Approach::otherSide;
            break;
    }
    side_ = (side_ + 1 + static_cast<int>(nextRandom(random_) % 3)) & 3;
    sideReached_ = false;
    navigator_.reset();
    if (aim_ == Aim::search) {
        explorer_.giveUp();
    }
}

KeyIntent Brain::judge(const Senses& senses, const TerrainMap& map) {
    const bool atHome = chebyshev(senses.self, TerrainMap::origin) <= baseZone - 4;
    if (aim_ == Aim::refuel && (senses.own.energy >= fullMeter && senses.own.shield >= fullMeter)) {
        aim_ = Aim::search;
        approach_ = Approach::direct;  // a fresh start
    }
    const bool retreat = senses.own.shield <= traits_.shieldRetreat &&
                         senses.own.shield < senses.other.shield && !atHome;
    // A careful player tops up while passing by, so that a long way starts full.
    const bool topUp = traits_.plansRefuel && !senses.otherInView &&
                       chebyshev(senses.self, TerrainMap::origin) < 48 &&
                       (senses.own.energy < fullMeter - 10 || senses.own.shield < fullMeter - 6);
    if (atHome) {
        trailSteps_ = 0;
    } else if (senses.self != lastSelf_) {
        trailSteps_++;
    }
    lastSelf_ = senses.self;
    explorer_.visited(senses.self);
    spare_ = spareEnergy(senses, map);
    if (spare_ < 0 || retreat || topUp) {
        aim_ = Aim::home;
    }
    if (approach_ == Approach::homeFirst && aim_ != Aim::refuel) {
        if (senses.own.energy < fullMeter - 4 || senses.own.shield < fullMeter - 4) {
            aim_ = Aim::home;
        }
        approach_ = Approach::otherSide;
    }
    if (aim_ == Aim::home && atHome) {
        aim_ = Aim::refuel;
    }
    watchProgress(senses, firing_);

    // Out of a barrel's line it cannot answer, before anything else; once on its way aside it
    // keeps on for a few frames (each new direction costs a frame to turn).
    if (sidestepFrames_ > 0) {
        sidestepFrames_--;
        if (!inLineOfFire(senses, map,
                          {senses.self.x + stepX[sidestep_], senses.self.y + stepY[sidestep_]})) {
            return KeyIntent{sidestep_, false};
        }
        sidestepFrames_ = 0;
    }
    if (traits_.dodges && inLineOfFire(senses, map, senses.self) && !canFireBack(senses, map)) {
        if (const std::optional<KeyIntent> away = stepOutOfLine(senses, map)) {
            sidestep_ = away->direction;
            sidestepFrames_ = sidestepLength;
            return *away;
        }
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
        case Aim::refuel:
            return go(senses, TerrainMap::origin, map);
        default:
            break;
    }
    const bool forgetting = lapseFrames_ > 0;
    if (senses.otherInView) {
        aim_ = Aim::fight;
        return attack(senses, senses.otherAt, map);
    }
    if (senses.otherEstimate && !forgetting) {
        aim_ = Aim::hunt;
        return attack(senses, *senses.otherEstimate, map);
    }
    if (senses.otherBase && !forgetting) {
        aim_ = Aim::hunt;
        return attack(senses, *senses.otherBase, map);
    }
    aim_ = Aim::search;
    const KeyIntent intent = go(senses, explorer_.goal(senses.self, map), map);
    if (navigator_.stalled()) {
        explorer_.giveUp();
    }
    return intent;
}

KeyIntent Brain::attack(const Senses& senses, Point target, const TerrainMap& map) {
    switch (approach_) {
        case Approach::direct:
        case Approach::homeFirst:
            break;
        case Approach::otherSide: {
            // Round to another side first (for a base: its other opening), then in from there.
            static constexpr Point sides[4] = {
                {0, -sideOffset}, {0, sideOffset}, {-sideOffset, 0}, {sideOffset, 0}};
            const Point at{target.x + sides[side_].x, target.y + sides[side_].y};
            if (!sideReached_ && chebyshev(senses.self, at) > 3) {
                return go(senses, at, map);
            }
            sideReached_ = true;
            break;
        }
        case Approach::digStraight: {
            goal_ = target;
            const int direction = directionOf(target.x - senses.self.x, target.y - senses.self.y);
            return {direction, false};
        }
    }
    return go(senses, target, map);
}

bool Brain::meetsWall(const Senses& senses, Point from, int direction, int along) const {
    return meetsBaseWall(from, direction, along, TerrainMap::origin) ||
           (senses.otherBase && meetsBaseWall(from, direction, along, *senses.otherBase));
}

bool Brain::inLineOfFire(const Senses& senses, const TerrainMap& map, Point at) const {
    if (!senses.otherInView || senses.otherDirection == noDirection) {
        return false;
    }
    const std::optional<Pass> pass = shotPass(senses.otherAt, senses.otherDirection, at);
    if (!pass || pass->miss > 3 || pass->along > threatReach) {
        return false;
    }
    // Dirt between only holds its shots up; walls and rock stop them.
    const int reach = reachAlong(senses.otherAt, senses.otherDirection, at);
    return !meetsWall(senses, senses.otherAt, senses.otherDirection, reach) &&
           groundAlong(map, senses.otherAt, senses.otherDirection, reach) != Ground::solid;
}

bool Brain::canFireBack(const Senses& senses, const TerrainMap& map) const {
    // An even exchange is no good against a tank that its base repairs, or with less shield.
    if (TerrainMap::origin == senses.otherAt ||
        (senses.otherBase && chebyshev(senses.otherAt, *senses.otherBase) <= baseZone &&
         chebyshev(senses.self, TerrainMap::origin) > baseZone) ||
        senses.own.shield + 2 < senses.other.shield) {
        return false;
    }
    const std::optional<int> line = lineOfFire(senses.self, senses.otherAt, traits_.aimSlack);
    if (!line) {
        return false;
    }
    const int reach = reachAlong(senses.self, *line, senses.otherAt);
    return !meetsWall(senses, senses.self, *line, reach) &&
           groundAlong(map, senses.self, *line, reach) == Ground::open;
}

std::optional<KeyIntent> Brain::stepOutOfLine(const Senses& senses, const TerrainMap& map) {
    // Sideways to its barrel, where the ground lets the tank move soonest.
    std::optional<KeyIntent> best;
    for (int turn : {2, 6, 1, 7, 3, 5}) {
        const int d = (senses.otherDirection + turn) & 7;
        const Point to{senses.self.x + 2 * stepX[d], senses.self.y + 2 * stepY[d]};
        if (inLineOfFire(senses, map, to)) {
            continue;
        }
        if (openAround(map, to)) {
            return KeyIntent{d, false};
        }
        if (!best && map.groundAt(to.x + 2 * stepX[d], to.y + 2 * stepY[d]) != Ground::solid) {
            best = KeyIntent{d, false};
        }
    }
    return best;
}

std::optional<KeyIntent> Brain::dodge(const Senses& senses, const TerrainMap& map) {
    for (int i = 0; i < senses.shotCount; i++) {
        const ShotInMap& shot = senses.shots[i];
        const std::optional<Pass> pass = shotPass(shot.head, shot.direction, senses.self);
        if (!pass || pass->miss > 4 || pass->along > dangerDistance ||
            !clearPath(map, shot.head, shot.direction, pass->along - 1)) {
            continue;
        }
        // Sideways out of its line, where the ground lets the tank move at once, and not into
        // the barrel's line either.
        for (int turn : {2, 6}) {
            const int d = (shot.direction + turn) & 7;
            const Point to{senses.self.x + 2 * stepX[d], senses.self.y + 2 * stepY[d]};
            const std::optional<Pass> after = shotPass(shot.head, shot.direction, to);
            if (openAround(map, to) && (!after || after->miss > pass->miss) &&
                !inLineOfFire(senses, map, to)) {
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
        if (chebyshev(to, target) < closestApproach ||
            (traits_.dodges && inLineOfFire(senses, map, to))) {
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
        target.x += senses.otherMotion.x * flight / senses.motionFrames;
        target.y += senses.otherMotion.y * flight / senses.motionFrames;
    }
    if (burstFrames_ > 0) {
        burstFrames_--;
    }
    // Shots that kept passing it by: it lines up closer for a while.
    const int slack =
        frame_ < carefulUntil_ ? std::min(traits_.aimSlack, carefulSlack) : traits_.aimSlack;
    const std::optional<int> line = lineOfFire(senses.self, target, slack);
    if (line) {
        const std::optional<Pass> pass = shotPass(senses.self, *line, target);
        const int reach = reachAlong(senses.self, *line, target);
        const Ground between = meetsWall(senses, senses.self, *line, reach)
                                   ? Ground::solid
                                   : groundAlong(map, senses.self, *line, reach);
        const bool open = between == Ground::open;
        // Shots chew dirt away faster than the tank digs: worth it at a tank that stands or
        // hides, or one near by; a moving one far off through dirt is energy thrown away.
        const bool chewable = between == Ground::dirt || between == Ground::unknown;
        const bool worthChewing =
            frame_ >= noChewingUntil_ &&
            (pass->along < 12 ||
             (spare_ > chewingReserve && (senses.otherStillFrames >= stillBeforeChewing ||
                                          (traits_.fastDigs && pass->along < 40))));
        // Shots in the open cost energy too: only with some to spare, or to answer its fire.
        const bool worthFiring = spare_ > 0 || inLineOfFire(senses, map, senses.self);
        if ((open && worthFiring) || (chewable && worthChewing)) {
            aim_ = Aim::fight;
            if (burstFrames_ == 0) {
                burstDirection_ = *line;
                burstFrames_ = 8;
            }
            if (senses.selfDirection != burstDirection_) {
                return KeyIntent{burstDirection_, false};  // a tap turns the tank
            }
            if (!open && (traits_.fastDigs || pass->along > 30)) {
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
    if (chebyshev(senses.self, target) > 30 ||
        groundBetween(map, senses.self, target) == Ground::solid ||
        (senses.otherBase && insideBase(target, *senses.otherBase) &&
         !insideBase(senses.self, *senses.otherBase))) {
        return std::nullopt;  // the way round, or through its base's opening
    }
    const int step = lineUp(senses, target, map);
    if (step == noDirection) {
        return std::nullopt;
    }
    return KeyIntent{step, false};
}

}  // namespace opponent
