// A computer player for one tank. It sits beside the keyboard as an input source: once a frame
// (when the BIOS tick count has moved on) it looks at the play screen in video memory and
// presses or releases its tank's keys. It reads nothing of the game itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "opponent/brain.h"
#include "opponent/key_output.h"
#include "opponent/level.h"
#include "opponent/sight.h"
#include "opponent/sightings.h"
#include "opponent/terrain_map.h"
#include "opponent/tracking.h"
#include "pc/input_source.h"
#include "pc/seat_keys.h"

namespace opponent {

struct ComputerSettings {
    int player = 2;  // 1 Blue, 2 Green
    Level level = Level::normal;
    uint64_t seed = 1;
    pc::SeatKeys keys;  // its tank's keys
};

class ComputerPlayer final : public pc::InputSource {
  public:
    explicit ComputerPlayer(const ComputerSettings& settings);

    void poll(pc::Pc& pc, std::vector<uint8_t>& bytes) override;

    // One look at `video`: a frame of play when the play screen is shown and a match runs.
    void look(const uint8_t* video, bool matchRunning, std::vector<uint8_t>& bytes);

    const ComputerSettings& settings() const { return settings_; }
    const Brain& brain() const { return brain_; }
    const KeyIntent& held() const { return keys_.held(); }
    Point position() const { return self_.position(); }
    const TerrainMap& map() const { return map_; }
    // Where it believes the other base to be, once seen.
    std::optional<Point> otherBase() const { return tracker_.base(); }

  private:
    struct Glimpse {
        bool otherInView = false;
        Point otherAt{};
        int otherDirection = noDirection;
        std::array<ShotInMap, 8> shots{};
        int shotCount = 0;
        std::optional<Point> estimate;  // where the other was thought to be
    };

    void startRound();
    void think(std::vector<uint8_t>& bytes);
    Glimpse glimpse(const ViewContents& mine, const ViewContents& theirs);

    ComputerSettings settings_;
    LevelTraits traits_;
    int other_;
    bool haveTick_ = false;
    uint16_t lastTick_ = 0;
    bool inRound_ = false;
    bool newMatch_ = true;
    Sight sight_{};
    TerrainMap map_;
    SelfTracker self_;
    OtherTracker tracker_;
    Brain brain_;
    KeyOutput keys_;
    Point lastStep_{};
    // What was seen, oldest first in time order of a ring; decisions take the one a reaction
    // time ago.
    static constexpr int memoryFrames = 16;
    static constexpr int motionFrames = 6;
    std::array<Glimpse, memoryFrames> glimpses_{};
    int frame_ = 0;
    int otherStill_ = 0;  // frames the other has been seen standing where it is
    // Frames the other has gone unseen where it stood in view; for a moment it is kept in mind.
    int unseenFrames_ = 0;
    static constexpr int keepInMindFrames = 4;
    // Frames since the other's shield meter last went down; a hit's debris hides a tank.
    int sinceOtherHit_ = 1 << 20;
    int otherShield_ = 0;
};

}  // namespace opponent
