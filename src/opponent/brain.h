// The computer's judgement, once a frame: refuel or press on, search, hunt, line up and fire,
// or step out of the way of a shot.
#pragma once

#include <array>
#include <optional>

#include "opponent/compass.h"
#include "opponent/explorer.h"
#include "opponent/key_output.h"
#include "opponent/level.h"
#include "opponent/navigator.h"
#include "opponent/sight.h"
#include "opponent/terrain_map.h"

namespace opponent {

struct ShotInMap {
    Point head;
    int direction;
};

// What the computer has taken in by this frame, in map pixels. What it saw of the other tank
// and its shots reaches its decisions only after its reaction time.
struct Senses {
    bool selfSeen = false;  // no static over the own view
    Point self{};
    int selfDirection = 2;
    Meters own{};
    Meters other{};
    bool otherInView = false;
    Point otherAt{};
    int otherDirection = noDirection;  // where its barrel points, while in view
    Point otherMotion{};               // pixels moved in the last motionFrames, as seen
    int motionFrames = 1;
    int otherStillFrames = 0;            // seen standing on one spot this long
    std::optional<Point> otherEstimate;  // followed from its view when out of sight
    std::optional<Point> otherBase;
    std::array<ShotInMap, 8> shots{};  // the other tank's, coming this way or not
    int shotCount = 0;
};

class Brain {
  public:
    Brain(Level level, uint32_t seed);
    void startMatch();
    void startRound();
    KeyIntent decide(const Senses& senses, const TerrainMap& map);

    enum class Aim : uint8_t { search, hunt, fight, home, refuel };
    Aim aim() const { return aim_; }
    const char* aimName() const;
    // Where it last steered for, in map pixels.
    Point goal() const { return goal_; }

    // Ways of coming at the other tank, tried in turn while nothing changes.
    enum class Approach : uint8_t { direct, otherSide, digStraight, homeFirst };
    Approach approach() const { return approach_; }

  private:
    KeyIntent judge(const Senses& senses, const TerrainMap& map);
    std::optional<KeyIntent> fight(const Senses& senses, const TerrainMap& map);
    std::optional<KeyIntent> dodge(const Senses& senses, const TerrainMap& map);
    std::optional<KeyIntent> stepOutOfLine(const Senses& senses, const TerrainMap& map);
    int lineUp(const Senses& senses, Point target, const TerrainMap& map);
    // Energy beyond what the way home costs and the margin kept; below 0 it is time to go.
    int spareEnergy(const Senses& senses, const TerrainMap& map) const;
    bool inLineOfFire(const Senses& senses, const TerrainMap& map, Point at) const;
    bool canFireBack(const Senses& senses, const TerrainMap& map) const;
    bool meetsWall(const Senses& senses, Point from, int direction, int along) const;
    void watchProgress(const Senses& senses, bool firing);
    void changeApproach(const Senses& senses);
    KeyIntent attack(const Senses& senses, Point target, const TerrainMap& map);
    KeyIntent go(const Senses& senses, Point goal, const TerrainMap& map);

    LevelTraits traits_;
    uint32_t random_;
    Explorer explorer_;
    Navigator navigator_;
    Aim aim_ = Aim::search;
    int burstDirection_ = noDirection;
    int burstFrames_ = 0;
    int lastDirection_ = noDirection;
    int blindFrames_ = 0;
    Point goal_{};
    // Progress: where the tank stood and what the meters showed when something last changed.
    Approach approach_ = Approach::direct;
    Point anchor_{};
    int otherShieldSeen_ = 0;
    int sinceProgress_ = 0;
    int side_ = 0;  // which side the other-side approach comes from
    bool sideReached_ = false;
    // A beginner's lapses: frames left of forgetting the other tank, and of standing to think.
    int lapseFrames_ = 0;
    int hesitateFrames_ = 0;
    int frame_ = 0;
    int spare_ = 0;
    // Steps since it left its base: the way back along its own tunnel is no longer.
    int trailSteps_ = 0;
    Point lastSelf_{};
    bool firing_ = false;
    int wastedFrames_ = 0;
    int noChewingUntil_ = 0;
    int carefulUntil_ = 0;
    int sidestep_ = noDirection;
    int sidestepFrames_ = 0;
};

// The tank's 7 x 7 square at `centre` is open ground as far as remembered.
bool openAround(const TerrainMap& map, Point centre);

}  // namespace opponent
