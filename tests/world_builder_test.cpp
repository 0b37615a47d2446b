#include "world/world_builder.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pc/random.h"
#include "runtime/key_poll.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

using world::builder;

constexpr runtime::KeyString keyA{'a', 0x1E};
constexpr runtime::KeyString keyB{'b', 0x30};

// Nibble value 15 is never written by the builder: it marks pixels left unwritten.
constexpr uint8_t unwritten = 0xFF;

uint8_t pixel(int x, int y) {
    const uint8_t byte = world::worldRows[y][x >> 1];
    return (x & 1) ? byte >> 4 : byte & 0x0F;
}

class WorldBuilderTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
        std::memset(world::worldBase(), unwritten, world::worldBytes);
    }

    runtime::KeyString lastKey = runtime::noKey;

    void start(uint64_t seed) {
        pc::seedRandom(seed);
        std::memset(world::worldBase(), unwritten, world::worldBytes);
        builder.worldStage = world::stageNotStarted;
    }

    void buildUninterrupted(uint64_t seed) {
        start(seed);
        world::continueWorldBuild(lastKey);
        ASSERT_EQ(builder.worldStage, world::stageReady);
    }

    void putKey(runtime::KeyString key) { machine->biosBufferPut({key.character, key.scanCode}); }

    // One call with the key waiting twice over, so that even the call whose first poll goes on
    // regardless stops at the next one.
    void stepWithKey(runtime::KeyString key) {
        machine->biosBufferClear();
        putKey(key);
        putKey(key);
        world::continueWorldBuild(lastKey);
    }

    // Builds with a key waiting before every call, so each call does one row or column.
    // Returns the number of calls.
    int buildOneStepPerCall(uint64_t seed) {
        start(seed);
        int calls = 0;
        int16_t last = 39;
        while (builder.worldStage != world::stageReady) {
            const int16_t stage = builder.worldStage;
            stepWithKey(keyA);
            calls++;
            if (builder.worldStage == 3) {
                EXPECT_EQ(builder.builderRow, stage == 3 ? last + 1 : 40);
                last = builder.builderRow;
            } else if (builder.worldStage == 4) {
                EXPECT_EQ(builder.builderColumn, stage == 4 ? last + 1 : 40);
                last = builder.builderColumn;
                for (int side = 1; side <= 2; side++) {
                    EXPECT_GE(builder.edgeSlope[side], -1280);
                    EXPECT_LE(builder.edgeSlope[side], 1280);
                }
            }
            EXPECT_EQ(lastKey, keyA);
            if (builder.worldStage != world::stageReady) {
                for (int side = 1; side <= 2; side++) {
                    EXPECT_GE(builder.edgeDepth[side], 40 * 256) << "seed " << seed;
                    EXPECT_LE(builder.edgeDepth[side], 96 * 256) << "seed " << seed;
                }
            }
        }
        return calls;
    }

    std::vector<uint8_t> snapshot() const {
        return {world::worldBase(), world::worldBase() + world::worldBytes};
    }
};

// The first pixel that breaks the frame of rock or the field of dirt, or "".
std::string firstFault() {
    for (int y = 0; y < world::worldHeight; y++) {
        const bool border = y < 40 || y > 471;
        for (int x = 0; x < world::worldWidth; x++) {
            const uint8_t c = pixel(x, y);
            const bool ok = (border || x <= 40 || x >= 983) ? c == 7 : (c == 6 || c == 7 || c == 8);
            if (!ok) {
                return "colour " + std::to_string(c) + " at " + std::to_string(x) + "," +
                       std::to_string(y);
            }
        }
        // Consecutive rows of dirt never share a rotation of the pattern (seen between the top
        // and bottom walls).
        if (y >= 100 && y < 410 &&
            std::memcmp(world::worldRows[y] + 100, world::worldRows[y + 1] + 100, 300) == 0) {
            return "rows " + std::to_string(y) + " and " + std::to_string(y + 1) + " alike";
        }
    }
    return "";
}

TEST_F(WorldBuilderTest, EveryWorldIsWrittenAndFramedByRock) {
    // One row or column per call, so the wall depths are seen after every step.
    for (uint64_t seed = 1; seed <= 300; seed++) {
        buildOneStepPerCall(seed);
        ASSERT_EQ(firstFault(), "") << "seed " << seed;
    }
}

TEST_F(WorldBuilderTest, BothDirtShadesAndBlobsAppear) {
    buildUninterrupted(7);
    int counts[16] = {};
    for (int y = 100; y < 400; y++) {
        for (int x = 200; x < 800; x++) {
            counts[pixel(x, y)]++;
        }
    }
    // Two shades mixed evenly: each holds close to half of the dirt.
    const int dirt = counts[6] + counts[8];
    EXPECT_GT(dirt, 150000);
    EXPECT_NEAR(counts[6], dirt / 2, dirt / 50);
    // Walls reach inwards at most 96 pixels; rock further in comes from blobs.
    int innerRock = 0;
    for (int y = 40; y < 472; y++) {
        for (int x = 97; x < 927; x++) {
            innerRock += pixel(x, y) == 7;
        }
    }
    EXPECT_GT(innerRock, 0);
}

TEST_F(WorldBuilderTest, InterruptedBuildsGiveTheUninterruptedWorld) {
    for (uint64_t seed : {3u, 99u, 2024u}) {
        makePc(pc::PcConfig{});
        buildUninterrupted(seed);
        const std::vector<uint8_t> reference = snapshot();
        const uint64_t referenceDraws = pc::randomDraws();

        // 432 rows and 944 columns, each in its own call but the last row's, whose poll goes on.
        EXPECT_EQ(buildOneStepPerCall(seed), 432 + 944 - 1);
        EXPECT_EQ(snapshot(), reference) << "seed " << seed;
        EXPECT_EQ(pc::randomDraws(), referenceDraws);

        // Keys typed at odd moments, a few at once now and then.
        makePc(pc::PcConfig{});
        start(seed);
        std::minstd_rand pick(static_cast<uint32_t>(seed));
        uint64_t at = 0;
        for (int i = 0; i < 200; i++) {
            at += 1000 * (1 + pick() % 20);
            backend->scheduleBytes(at, {0x1E, 0x9E});
            if (i % 17 == 0) {
                backend->scheduleBytes(at, {0x30, 0xB0, 0x1E, 0x9E});
            }
        }
        int calls = 0;
        while (builder.worldStage != world::stageReady) {
            world::continueWorldBuild(lastKey);
            calls++;
        }
        EXPECT_GT(calls, 100);
        EXPECT_EQ(snapshot(), reference) << "seed " << seed;
        EXPECT_EQ(pc::randomDraws(), referenceDraws);
    }
}

TEST_F(WorldBuilderTest, FreshRunStopsNoEarlierThanAfterTheFirstRow) {
    start(5);
    putKey(keyA);
    world::continueWorldBuild(lastKey);
    EXPECT_EQ(builder.worldStage, 3);
    EXPECT_EQ(builder.builderRow, 40);
    EXPECT_EQ(lastKey, keyA);
    // The dirt is all there already, row 472 included.
    for (int x = 41; x < 983; x++) {
        ASSERT_TRUE(pixel(x, 472) == 6 || pixel(x, 472) == 8) << x;
    }
    EXPECT_EQ(pixel(500, 20), 15);  // the border rows come last
}

TEST_F(WorldBuilderTest, CompleteWorldLeavesLastKeyAndKeyboardAlone) {
    buildUninterrupted(8);
    const std::vector<uint8_t> world = snapshot();
    lastKey = keyB;
    putKey(keyA);
    world::continueWorldBuild(lastKey);
    EXPECT_EQ(lastKey, keyB);
    EXPECT_EQ(runtime::pollKey(), keyA);  // not polled
    EXPECT_EQ(snapshot(), world);
}

TEST_F(WorldBuilderTest, KeyDuringTheLastRowIsLost) {
    start(11);
    while (!(builder.worldStage == 3 && builder.builderRow == 470)) {
        stepWithKey(keyB);
    }
    machine->biosBufferClear();
    // The poll after row 471 reads A and goes on; the poll after column 40 replaces it.
    putKey(keyA);
    putKey(keyB);
    world::continueWorldBuild(lastKey);
    EXPECT_EQ(builder.worldStage, 4);
    EXPECT_EQ(builder.builderColumn, 40);
    EXPECT_EQ(lastKey, keyB);

    start(11);
    while (!(builder.worldStage == 3 && builder.builderRow == 470)) {
        stepWithKey(keyB);
    }
    machine->biosBufferClear();
    putKey(keyA);
    world::continueWorldBuild(lastKey);
    EXPECT_EQ(builder.worldStage, world::stageReady);
    EXPECT_EQ(lastKey, runtime::noKey);
}

TEST_F(WorldBuilderTest, KeyDuringTheLastColumnIsHandedOverWithTheWorldComplete) {
    start(12);
    while (!(builder.worldStage == 4 && builder.builderColumn == 982)) {
        stepWithKey(keyB);
    }
    machine->biosBufferClear();
    putKey(keyA);
    world::continueWorldBuild(lastKey);
    EXPECT_EQ(builder.worldStage, world::stageReady);
    EXPECT_EQ(lastKey, keyA);
    EXPECT_EQ(pixel(0, 0), 7);
    EXPECT_EQ(pixel(1023, 511), 7);
}

TEST_F(WorldBuilderTest, BlobsStayOffTheOutermostPixels) {
    struct Start {
        int16_t x, y;
    };
    const Start corners[] = {{1, 1}, {1022, 1}, {1, 510}, {1022, 510}, {512, 1}, {1, 256}};
    for (uint64_t seed = 1; seed <= 100; seed++) {
        pc::seedRandom(seed);
        std::memset(world::worldBase(), 0, world::worldBytes);
        for (const Start& s : corners) {
            world::placeRockBlob(s.x, s.y, 26);
        }
        for (int x = 0; x < world::worldWidth; x++) {
            ASSERT_EQ(pixel(x, 0), 0) << seed;
            ASSERT_EQ(pixel(x, 511), 0) << seed;
        }
        for (int y = 0; y < world::worldHeight; y++) {
            ASSERT_EQ(pixel(0, y), 0) << seed;
            ASSERT_EQ(pixel(1023, y), 0) << seed;
        }
    }
}

TEST_F(WorldBuilderTest, BlobStampsGrowToTheMaximumAndShrinkBack) {
    for (int16_t maxSize : {6, 7, 26}) {
        pc::seedRandom(1);
        std::memset(world::worldBase(), 0, world::worldBytes);
        const uint64_t before = pc::randomDraws();
        world::placeRockBlob(500, 250, maxSize);
        // Two steps of the walk per stamp, and stamps of sizes 1..max..2.
        EXPECT_EQ(pc::randomDraws() - before, 2u * (2 * maxSize - 2));
        int rock = 0;
        int left = 1023, right = 0;
        for (int y = 150; y < 350; y++) {
            for (int x = 400; x < 600; x++) {
                if (pixel(x, y) == 7) {
                    rock++;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // The largest stamp is a diamond about maxSize wide.
        EXPECT_GE(right - left + 1, maxSize);
        EXPECT_GT(rock, maxSize * maxSize / 2);
    }
}

}  // namespace
