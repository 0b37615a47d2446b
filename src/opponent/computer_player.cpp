#include "opponent/computer_player.h"

#include "pc/pc.h"

namespace opponent {

ComputerPlayer::ComputerPlayer(const ComputerSettings& settings)
    : settings_(settings),
      traits_(traitsOf(settings.level)),
      other_(3 - settings.player),
      brain_(settings.level, static_cast<uint32_t>(settings.seed * 2654435761u) ^
                                 static_cast<uint32_t>(settings.player * 40503u)),
      keys_(settings.keys) {}

void ComputerPlayer::poll(pc::Pc& pc, std::vector<uint8_t>& bytes) {
    const bool matchRunning = !pc::biosReadsKeyboard(pc);
    const auto tick = static_cast<uint16_t>(pc.biosByte(pc::biosTickCount) |
                                            pc.biosByte(pc::biosTickCount + 1) << 8);
    const bool frame = !haveTick_ || tick != lastTick_;
    haveTick_ = true;
    lastTick_ = tick;
    // Between frames only a change of screen matters; the round's banner is not a new match.
    if (frame || !matchRunning || !playScreenShown(pc.videoMemory())) {
        look(pc.videoMemory(), matchRunning, bytes);
    }
}

void ComputerPlayer::look(const uint8_t* video, bool matchRunning, std::vector<uint8_t>& bytes) {
    if (!matchRunning || !playScreenShown(video)) {
        // Banners, the overview and the menu: hands off the keys. The human starts matches.
        keys_.releaseAll(bytes);
        inRound_ = false;
        newMatch_ = newMatch_ || !matchRunning;
        return;
    }
    readSight(video, sight_);
    if (!inRound_) {
        startRound();
    }
    think(bytes);
}

void ComputerPlayer::startRound() {
    inRound_ = true;
    if (newMatch_) {
        map_.clear();
        tracker_.forgetBase();
        brain_.startMatch();
        newMatch_ = false;
    }
    brain_.startRound();
    const auto columnOf = [&](int player) {
        const std::optional<TankSeen> tank = lookAt(sight_.views[player]).tankOf(player);
        return tank ? tank->centre.x : viewTankColumn;
    };
    self_.startRound(columnOf(settings_.player));
    tracker_.startRound(sight_.views[other_], columnOf(other_));
    lastStep_ = {};
    glimpses_ = {};
    otherStill_ = 0;
    unseenFrames_ = 0;
}

ComputerPlayer::Glimpse ComputerPlayer::glimpse(const ViewContents& mine,
                                                const ViewContents& theirs) {
    Glimpse seen;
    const Point topLeft = self_.viewTopLeft();
    if (const std::optional<TankSeen> tank = mine.tankOf(other_)) {
        seen.otherInView = true;
        seen.otherAt = {topLeft.x + tank->centre.x, topLeft.y + tank->centre.y};
        seen.otherDirection = tank->direction;
    } else if (const std::optional<TankSeen> me = theirs.tankOf(settings_.player)) {
        // The own tank in the other's view: the views are not as tall below the tank as above
        // it, so one may show both tanks while the other does not.
        if (const std::optional<TankSeen> them = theirs.tankOf(other_)) {
            const Point self = self_.position();
            seen.otherInView = true;
            seen.otherAt = {self.x + them->centre.x - me->centre.x,
                            self.y + them->centre.y - me->centre.y};
            seen.otherDirection = them->direction;
        }
    }
    for (const ShotSeen& shot : mine.shotList()) {
        // Only shots heading away from the own barrel are the other's to fear.
        if (seen.shotCount < static_cast<int>(seen.shots.size()) &&
            chebyshev(shot.head, {viewTankColumn, viewTankRow}) > 4) {
            seen.shots[seen.shotCount++] = {{topLeft.x + shot.head.x, topLeft.y + shot.head.y},
                                            shot.direction};
        }
    }
    return seen;
}

void ComputerPlayer::think(std::vector<uint8_t>& bytes) {
    const View& ownView = sight_.views[settings_.player];
    const View& otherView = sight_.views[other_];
    const ViewContents mine = lookAt(ownView);
    const ViewContents theirs = lookAt(otherView);

    const bool selfSeen = self_.update(ownView, mine, settings_.player, lastStep_, map_);
    tracker_.update(otherView, theirs, other_);
    if (selfSeen) {
        // Bases are looked for only where one may be in sight.
        if (chebyshev(self_.position(), TerrainMap::origin) < viewWidth) {
            if (const std::optional<Point> base =
                    findBaseCentre(ownView, hullColour(settings_.player), mine.tankList())) {
                self_.sawOwnBase(*base);
            }
        }
        const Point topLeft = self_.viewTopLeft();
        map_.record(ownView, topLeft, mine.tankList());
        const std::optional<Point> otherBase = tracker_.base();
        if (!otherBase || chebyshev(self_.position(), *otherBase) < viewWidth) {
            if (const std::optional<Point> base =
                    findBaseCentre(ownView, hullColour(other_), mine.tankList())) {
                tracker_.sawBaseAt({topLeft.x + base->x, topLeft.y + base->y});
            }
        }
        if (const std::optional<TankSeen> tank = mine.tankOf(other_)) {
            tracker_.sawTankAt({topLeft.x + tank->centre.x, topLeft.y + tank->centre.y});
        } else if (const std::optional<TankSeen> them = theirs.tankOf(other_)) {
            // The own tank or base in the other's view tells where the other stands.
            if (const std::optional<TankSeen> me = theirs.tankOf(settings_.player)) {
                const Point self = self_.position();
                tracker_.sawTankAt({self.x + them->centre.x - me->centre.x,
                                    self.y + them->centre.y - me->centre.y});
            } else if (const std::optional<Point> base =
                           frame_ % 4 == 0 ? findBaseCentre(otherView, hullColour(settings_.player),
                                                            theirs.tankList())
                                           : std::nullopt) {
                tracker_.sawTankAt({TerrainMap::origin.x + them->centre.x - base->x,
                                    TerrainMap::origin.y + them->centre.y - base->y});
            }
        }
    }

    if (frame_ % 4 == 2) {
        if (const std::optional<Point> base =
                findBaseCentre(otherView, hullColour(other_), theirs.tankList())) {
            tracker_.sawItsBase(*base);
        }
    }
    Glimpse seen = glimpse(mine, theirs);
    sinceOtherHit_ = sight_.meters[other_].shield < otherShield_ ? 0 : sinceOtherHit_ + 1;
    otherShield_ = sight_.meters[other_].shield;
    const Glimpse& last = glimpses_[(frame_ + memoryFrames - 1) % memoryFrames];
    if (seen.otherInView || !last.otherInView) {
        unseenFrames_ = 0;
    } else if (++unseenFrames_ <= keepInMindFrames && sinceOtherHit_ < keepInMindFrames * 2 &&
               selfSeen && chebyshev(last.otherAt, self_.position()) < viewTankRow - 8) {
        // Lost in the debris of a hit, or under a shot: still there, as far as a person can
        // tell, for a moment.
        seen.otherInView = true;
        seen.otherAt = last.otherAt;
        seen.otherDirection = last.otherDirection;
    }
    seen.estimate = tracker_.position();
    glimpses_[frame_ % memoryFrames] = seen;
    // At the other base without its walls in sight: that guess was wrong too.
    if (const std::optional<Point> base = tracker_.base();
        base && selfSeen && chebyshev(*base, self_.position()) < 12 &&
        !findBaseCentre(ownView, hullColour(other_), mine.tankList())) {
        tracker_.forgetBase();
    }
    // Standing where the other was thought to be without seeing it: the guess was wrong.
    if (const std::optional<Point> guess = tracker_.position();
        guess && selfSeen && !glimpses_[frame_ % memoryFrames].otherInView &&
        chebyshev(*guess, self_.position()) < 24) {
        tracker_.lose();
    }
    const int delay = std::min(traits_.reactionFrames, memoryFrames - 2);
    const Glimpse& then = glimpses_[(frame_ + memoryFrames - delay) % memoryFrames];
    const Glimpse& before = glimpses_[(frame_ + memoryFrames - delay - 1) % memoryFrames];
    frame_++;

    Senses senses;
    senses.selfSeen = selfSeen;
    senses.self = self_.position();
    senses.selfDirection = self_.direction();
    senses.own = sight_.meters[settings_.player];
    senses.other = sight_.meters[other_];
    senses.otherInView = then.otherInView;
    senses.otherAt = then.otherAt;
    senses.otherDirection = then.otherDirection;
    // Its way over the last few frames seen: through dirt a tank moves only every third frame.
    const int span = std::min(motionFrames, memoryFrames - 2 - delay);
    const Glimpse& earlier = glimpses_[(frame_ - 1 + memoryFrames - delay - span) % memoryFrames];
    if (then.otherInView && earlier.otherInView && span > 0) {
        senses.otherMotion = {then.otherAt.x - earlier.otherAt.x,
                              then.otherAt.y - earlier.otherAt.y};
        senses.motionFrames = span;
    }
    otherStill_ = then.otherInView && before.otherInView && then.otherAt == before.otherAt
                      ? otherStill_ + 1
                      : 0;
    senses.otherStillFrames = otherStill_;
    senses.otherEstimate = then.estimate;
    senses.otherBase = tracker_.base();
    senses.shots = then.shots;
    senses.shotCount = then.shotCount;

    const KeyIntent intent = brain_.decide(senses, map_);
    keys_.hold(intent, bytes);
    lastStep_ = intent.direction == noDirection
                    ? Point{}
                    : Point{stepX[intent.direction], stepY[intent.direction]};
}

}  // namespace opponent
