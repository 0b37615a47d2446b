// A new battlefield in stages: dirt, then the side walls row by row, then the top and bottom
// walls column by column. The two long stages poll the keyboard after every row or column and
// hand the menu back as soon as a key is waiting; all their state lives in `builder`, so the next
// call carries on exactly where the last one stopped and draws the same random numbers an
// uninterrupted build would.
#include "world/world_builder.h"

#include <cstdlib>
#include <cstring>

#include "pc/random.h"
#include "runtime/key_poll.h"
#include "world/world.h"

namespace world {

BuilderState builder;

namespace {

using pc::random;

constexpr int16_t stageDirt = 1;
constexpr int16_t stagePrepare = 2;
constexpr int16_t stageSides = 3;
constexpr int16_t stageTopBottom = 4;

constexpr int16_t fieldTop = 40;       // first row of dirt
constexpr int16_t lastFieldRow = 471;  // last row of the side walls
constexpr int16_t fieldLeft = 40;      // first column of the top and bottom walls
constexpr int16_t lastFieldColumn = 983;
constexpr int patternBytes = 472;
constexpr int patternStart = 20;  // byte of pixel 40, where the pattern goes
constexpr uint8_t twoRocks = 0x77;

// 8.8 fixed point: 1.0 is 256.
constexpr int one = 256;
constexpr int depthMin = 40 * one, depthLow = 42 * one, depthHigh = 94 * one, depthMax = 96 * one;
constexpr int slopeLimit = 5 * one;

// Whole pixels of a wall depth: its high byte as an unsigned number.
int16_t wholePixels(int16_t depth) {
    return static_cast<int16_t>(static_cast<uint16_t>(depth) >> 8);
}

// The depth stays within 40.0..96.0. The slope moves by less than 900 a step and is reset once
// it carries the depth past 42.0 or 94.0, so it stays within a few thousand and D + S never
// leaves 16 bits.
void wallStep(int side, bool limitSlope) {
    int slope = builder.edgeSlope[side];
    int depth = builder.edgeDepth[side];
    slope += random(600) - 300;
    if (random(5) == 1) {
        slope += slope > one ? -random(500) : random(500);
    }
    if (limitSlope) {
        if (slope > slopeLimit) {
            slope = slopeLimit;
        } else if (slope < -slopeLimit) {
            slope = -slopeLimit;
        }
    }
    depth += slope;
    if (depth < depthLow) {
        if (depth < depthMin) {
            depth = depthMin;
        }
        slope = one;
    }
    if (depth > depthHigh) {
        if (depth > depthMax) {
            depth = depthMax;
        }
        slope = -one;
    }
    builder.edgeSlope[side] = static_cast<int16_t>(slope);
    builder.edgeDepth[side] = static_cast<int16_t>(depth);
}

// The largest blob shrinks with the distance s from the wall's edge.
int16_t blobSize(int16_t s) {
    return static_cast<int16_t>(random(21 - s / 7) + 6);
}

// The result of every poll goes to lastKey; true when a key was waiting.
bool keyArrived(runtime::KeyString& lastKey) {
    lastKey = runtime::pollKey();
    return lastKey != runtime::noKey;
}

void fillRows(int16_t first, int16_t last, int byteIndex) {
    for (int16_t y = first; y <= last; y++) {
        worldRows[y][byteIndex] = twoRocks;
    }
}

void buildDirt() {
    for (int i = 0; i < patternBytes; i++) {
        const int high = random(2) * 2 + 6;
        const int low = random(2) * 2 + 6;
        builder.dirtPattern[i] = static_cast<uint8_t>(high * 16 + low);
    }
    // Row 472 gets dirt too; the bottom border covers it at the end.
    int prev = -1;
    for (int16_t y = fieldTop; y <= lastFieldRow + 1; y++) {
        int r = random(462);
        if (r == prev) {
            r += 3;  // two rows in a row never share a rotation
        }
        prev = r;
        uint8_t* row = worldRows[y] + patternStart;
        std::memcpy(row, builder.dirtPattern + r, patternBytes - r);
        std::memcpy(row + patternBytes - r, builder.dirtPattern, r);
    }
}

void prepareSides() {
    for (int side = 1; side <= 2; side++) {
        builder.edgeSlope[side] = 0;
        builder.edgeDepth[side] = depthMax;
    }
    builder.builderRow = fieldTop - 1;
}

// False when it stopped for a key.
bool buildSides(runtime::KeyString& lastKey) {
    while (builder.builderRow < lastFieldRow) {
        const int16_t row = ++builder.builderRow;
        if (row < 90 || row > 421) {
            // Thickest near the top and bottom of the field.
            builder.edgeSlope[1] = static_cast<int16_t>(builder.edgeSlope[1] + 50);
            builder.edgeSlope[2] = static_cast<int16_t>(builder.edgeSlope[2] + 50);
        }
        wallStep(1, false);
        wallStep(2, false);
        const int16_t h1 = wholePixels(builder.edgeDepth[1]);
        const int16_t h2 = wholePixels(builder.edgeDepth[2]);
        const int16_t v = random(30);
        if (v == 1) {
            const int16_t s = random(140);
            placeRockBlob(static_cast<int16_t>(h1 + s), row, blobSize(s));
        } else if (v == 2) {
            const int16_t s = random(140);
            placeRockBlob(static_cast<int16_t>(worldWidth - 1 - h2 - s), row, blobSize(s));
        }
        worldSet(h1, row, 7);
        worldSet(static_cast<int16_t>(worldWidth - 1 - h2), row, 7);
        const int leftBytes = (builder.edgeDepth[1] + 256) / 512;
        const int rightBytes = (builder.edgeDepth[2] + 256) / 512;
        std::memset(worldRows[row], twoRocks, leftBytes);
        std::memset(worldRows[row] + worldRowBytes - rightBytes, twoRocks, rightBytes);
        // A key read after the last row stays in lastKey only until the first column's poll.
        if (keyArrived(lastKey) && row != lastFieldRow) {
            return false;
        }
    }
    for (int side = 1; side <= 2; side++) {
        builder.edgeSlope[side] = 0;
        builder.edgeDepth[side] = 64 * one;
    }
    builder.builderColumn = fieldLeft - 1;
    return true;
}

bool buildTopBottom(runtime::KeyString& lastKey) {
    while (builder.builderColumn < lastFieldColumn) {
        const int16_t column = ++builder.builderColumn;
        wallStep(1, true);
        wallStep(2, true);
        const int16_t h1 = wholePixels(builder.edgeDepth[1]);
        const int16_t h2 = wholePixels(builder.edgeDepth[2]);
        const int16_t v = random(35);
        if (v == 1) {
            const int16_t s = random(140);
            placeRockBlob(column, h1, blobSize(s));
        } else if (v == 2) {
            const int16_t s = random(140);
            const int16_t t = random(60);
            placeRockBlob(column, static_cast<int16_t>(worldHeight - 1 - h2 - t), blobSize(s));
        }
        for (int16_t y = static_cast<int16_t>(h1 - 5); y <= h1; y++) {
            worldSet(column, y, 7);
        }
        for (int16_t y = static_cast<int16_t>(516 - h2); y >= worldHeight - 1 - h2; y--) {
            worldSet(column, y, 7);
        }
        // Whole bytes cover this column and the one before it. Where the wall thins by more
        // than a pixel a column, the column before reaches deeper, so the fill goes down to
        // the edge to leave no gap under its six pixels.
        if (column & 1) {
            const int byteIndex = column / 2;
            const bool topSteep = builder.edgeSlope[1] < -one;
            const bool bottomSteep = builder.edgeSlope[2] < -one;
            fillRows(fieldTop, static_cast<int16_t>(topSteep ? h1 : h1 - 5), byteIndex);
            fillRows(static_cast<int16_t>(bottomSteep ? worldHeight - 1 - h2 : 516 - h2),
                     lastFieldRow, byteIndex);
        }
        // The World is complete after the last column, so a key read there is handed over.
        if (keyArrived(lastKey) && column != lastFieldColumn) {
            return false;
        }
    }
    for (int16_t y = 0; y < fieldTop; y++) {
        std::memset(worldRows[y], twoRocks, worldRowBytes);
    }
    for (int16_t y = lastFieldRow + 1; y < worldHeight; y++) {
        std::memset(worldRows[y], twoRocks, worldRowBytes);
    }
    return true;
}

// False when the stage stopped for a key.
bool runStage(int16_t stage, runtime::KeyString& lastKey) {
    switch (stage) {
        case stageDirt:
            buildDirt();
            return true;
        case stagePrepare:
            prepareSides();
            return true;
        case stageSides:
            return buildSides(lastKey);
        case stageTopBottom:
            return buildTopBottom(lastKey);
        default:
            return true;
    }
}

}  // namespace

void continueWorldBuild(runtime::KeyString& lastKey) {
    if (builder.worldStage == stageNotStarted) {
        builder.worldStage = stageDirt;
    }
    while (builder.worldStage != stageReady) {
        if (!runStage(builder.worldStage, lastKey)) {
            return;
        }
        builder.worldStage++;
        if (builder.worldStage > stageTopBottom) {
            builder.worldStage = stageReady;
        }
    }
}

void placeRockBlob(int16_t x, int16_t y, int16_t maxSize) {
    int size = 1;
    int growth = 1;
    int dx = 0;
    int dy = 0;
    do {
        dx += random(3) - 1;
        dy += random(3) - 1;
        dx = dx < -2 ? -2 : (dx > 2 ? 2 : dx);
        dy = dy < -2 ? -2 : (dy > 2 ? 2 : dy);
        x = static_cast<int16_t>(x + dx);
        y = static_cast<int16_t>(y + dy);
        const int half = (size + 1) / 2;
        for (int i = -(size / 2); i <= half; i++) {
            const int px = x + i;
            const int reach = half - std::abs(i);
            for (int j = y - reach; j <= y + reach; j++) {
                // Never on the outermost rows and columns of the World.
                if (j > 0 && j < worldHeight - 1 && px > 0 && px < worldWidth - 1) {
                    worldSet(static_cast<int16_t>(px), static_cast<int16_t>(j), 7);
                }
            }
        }
        size += growth;
        if (size >= maxSize) {
            growth = -1;
        }
    } while (size > 1);
}

}  // namespace world
