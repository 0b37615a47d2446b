// Generation of a new World in resumable stages, between key polls of the menu.
#pragma once

#include <cstdint>

#include "runtime/key_poll.h"

namespace world {

inline constexpr int16_t stageNotStarted = -2;
inline constexpr int16_t stageReady = -1;

struct BuilderState {
    int16_t worldStage = stageNotStarted;  // -2, 1..4, -1
    int16_t builderRow = 39;
    int16_t builderColumn = 39;
    int16_t edgeDepth[3] = {};  // 8.8 fixed point, [1] and [2]
    int16_t edgeSlope[3] = {};
    uint8_t dirtPattern[472] = {};
};

extern BuilderState builder;

// Starts or continues generation; returns when a poll has read a key or the World is complete.
// Every poll's result is left in `lastKey`; with the World complete it returns at once and leaves
// `lastKey` alone.
void continueWorldBuild(runtime::KeyString& lastKey);

// One worm-shaped rock blob.
void placeRockBlob(int16_t x, int16_t y, int16_t maxSize);

}  // namespace world
