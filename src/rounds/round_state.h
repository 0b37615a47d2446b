// The shared records of play. Per-player arrays are indexed 1..2 (1 Blue, 2 Green; the other
// player of p is 3 - p); element 0 is unused so the code reads like the rules.
#pragma once

#include <array>
#include <cstdint>

namespace rounds {

using Direction = uint8_t;  // 0..7 clockwise from north

inline constexpr std::array<int16_t, 8> directionDx = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<int16_t, 8> directionDy = {-1, -1, 0, 1, 1, 1, 0, -1};

inline constexpr int shotSlots = 6;
inline constexpr int burstSlots = 30;
inline constexpr int burstParticles = 40;
inline constexpr int soundSlots = 256;

// An explosion: particles in 1/32 pixel.
struct DebrisBurst {
    bool active = false;
    int16_t count = 0;
    int16_t lifetime = 0;
    int16_t age = 0;
    std::array<int16_t, burstParticles + 1> x{};  // -1: the particle has stopped
    std::array<int16_t, burstParticles + 1> y{};
    std::array<int16_t, burstParticles + 1> dx{};
    std::array<int16_t, burstParticles + 1> dy{};
};

template <typename T>
using PerPlayer = std::array<T, 3>;

// Lives for the whole run, so the title can show it after the match.
struct MatchStats {
    int16_t roundNumber = 0;
    PerPlayer<int16_t> wins{};
    PerPlayer<int16_t> shotsFired{};
    PerPlayer<int16_t> shotsHit{};
    PerPlayer<int16_t> metersDug{};
    PerPlayer<int16_t> metersTravelled{};
    PerPlayer<bool> alive{};
};

extern MatchStats matchStats;

// Created by playMatch for one match and passed by reference.
struct RoundState {
    // Match-wide.
    uint16_t lastTick = 0;
    bool soundOn = true;
    bool matchOver = false;
    int16_t markerPos = 160;
    PerPlayer<int16_t> baseX{};
    PerPlayer<int16_t> baseY{};

    // Round fields (setUpRound).
    bool roundOver = false;
    int16_t roundEndCountdown = -1;
    int16_t meterPhase = 2;
    PerPlayer<int16_t> tankX{};
    PerPlayer<int16_t> tankY{};
    PerPlayer<Direction> tankDir{};
    PerPlayer<bool> moving{};
    PerPlayer<int16_t> digDelay{};
    PerPlayer<int16_t> energy{};
    PerPlayer<int16_t> shield{};
    PerPlayer<int16_t> energyShown{};
    PerPlayer<int16_t> shieldShown{};
    PerPlayer<int16_t> staticFrames{};
    PerPlayer<int16_t> fireDelay{};
    PerPlayer<std::array<int16_t, shotSlots + 1>> shotX{};  // -1: free slot
    PerPlayer<std::array<int16_t, shotSlots + 1>> shotY{};
    PerPlayer<std::array<Direction, shotSlots + 1>> shotDir{};
    std::array<uint16_t, soundSlots> soundQueue{};
    uint16_t soundPos = 0;
    std::array<DebrisBurst, burstSlots + 1> bursts{};
    int16_t burstsInUse = 0;

    // Per-turn scratch, meaningful only inside one frame.
    int16_t player = 0;
    int16_t keyBits = 0;
    int16_t newX = 0;
    int16_t newY = 0;
    Direction newDir = 0;
    uint8_t moveClass = 0;
    bool viewStatic = false;
};

}  // namespace rounds
