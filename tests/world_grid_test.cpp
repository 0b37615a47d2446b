/*
 * These tests check how the World's terrain is stored and obtained: 1024 by 512 pixels of four
 * bits each, in one block reached through a table of row pointers. The grid tests share the
 * storage of their process and write the pixels they examine first, so they don't depend on each
 * other. The memory tests need a process that has no World yet, so they set up a PC with a given
 * amount of free memory in a child and read the outcome from its exit code.
 */
#include <cstdlib>

#include "runtime/program_end.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

using world::TerrainColor;

class WorldGridTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        // The memory is taken from the emulated PC, so the machine must exist first.
        world::allocateWorld();
    }
};

TEST_F(WorldGridTest, RowsLieOneAfterAnotherInOneBlock) {
    for (int y = 0; y < world::worldHeight; y++) {
        // Two pixels share a byte, so a row of 1024 takes 512 bytes.
        ASSERT_EQ(world::worldRows[y], world::worldBase() + 512 * y) << y;
    }
}

TEST_F(WorldGridTest, EachPixelIsOneNibbleAndLeavesItsNeighbour) {
    for (int16_t x : {0, 1, 2, 3, 510, 511, 1022, 1023}) {
        const int16_t y = static_cast<int16_t>(x % 512);
        uint8_t& byte = world::worldRows[y][x / 2];
        for (TerrainColor colour = 0; colour < 16; colour++) {
            // The two halves differ, so a write that touches the neighbour shows. Even x uses the
            // low nibble and odd x the high one: colour 7 makes 0xA7 at x = 2 and 0x75 at x = 3.
            byte = 0xA5;
            world::worldSet(x, y, colour);
            const uint8_t expected = (x & 1) ? static_cast<uint8_t>(0x05 | colour << 4)
                                             : static_cast<uint8_t>(0xA0 | colour);
            ASSERT_EQ(byte, expected) << x << " colour " << int(colour);
            ASSERT_EQ(world::worldGet(x, y), colour);
            ASSERT_EQ(world::worldGet(static_cast<int16_t>(x ^ 1), y), (x & 1) ? 0x5 : 0xA);
        }
    }
    // The corners: low nibble of the first byte, high nibble of the last.
    world::worldBase()[0] = 0x3C;
    world::worldBase()[world::worldBytes - 1] = 0xE1;
    EXPECT_EQ(world::worldGet(0, 0), 0xC);
    EXPECT_EQ(world::worldGet(1, 0), 0x3);
    EXPECT_EQ(world::worldGet(1023, 511), 0xE);
    EXPECT_EQ(world::worldGet(1022, 511), 0x1);
}

TEST_F(WorldGridTest, DiggingClearsOnlyDirt) {
    struct Case {
        TerrainColor before, after;
    };
    // Colours 6 and 8 are the dirt and become 0; the others keep their value.
    const Case cases[] = {{0, 0}, {6, 0}, {7, 7}, {8, 0}, {9, 9}, {12, 12}, {14, 14}, {2, 2}};
    for (const Case& c : cases) {
        for (int16_t x : {100, 101}) {
            const int16_t other = static_cast<int16_t>(x ^ 1);
            // The neighbour in the same byte is dirt as well, so a dig that cleared the whole byte
            // would be noticed.
            world::worldSet(other, 300, 8);
            world::worldSet(x, 300, c.before);
            world::worldDig(x, 300);
            EXPECT_EQ(world::worldGet(x, 300), c.after) << int(c.before) << " at " << x;
            EXPECT_EQ(world::worldGet(other, 300), 8);
        }
    }
}

// The storage is obtained once per process, so each memory case runs in a fresh child.
struct MemoryCase {
    uint32_t freeMemory;
    int exitCode;  // the abort reason, or 0 when the World was obtained
};

class WorldMemoryTest : public testing_support::PcFixture,
                        public ::testing::WithParamInterface<MemoryCase> {};

// Obtained means exactly its 262,144 bytes were taken from the free memory.
[[noreturn]] void allocateAndExit(uint32_t freeBefore) {
    try {
        world::allocateWorld();
    } catch (const runtime::ProgramEnd& end) {
        // The abort reason becomes the exit code, which is how it reaches the parent.
        std::exit(end.reason);
    }
    const bool exact = pc::pc().largestFreeBlock() == freeBefore - world::worldBytes;
    // 98 differs from both expected codes, so a World of the wrong size can't pass for either
    // outcome.
    std::exit(world::worldAllocated() && exact ? 0 : 98);
}

TEST_P(WorldMemoryTest, ShortMemoryBeforeAnyRowAbortsWithReasonThree) {
    // In this style the child starts the test program anew instead of continuing a copy of this
    // process, so it doesn't inherit storage obtained by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MemoryCase c = GetParam();
    EXPECT_EXIT(
        {
            makePc(pc::PcConfig{.freeMemory = c.freeMemory});
            allocateAndExit(c.freeMemory);
        },
        ::testing::ExitedWithCode(c.exitCode), "");
}

// A partial World is never accepted: 511 * 512 + 511 is 262,143 bytes, a single byte short, and
// still ends with reason 3.
INSTANTIATE_TEST_SUITE_P(FreeMemory, WorldMemoryTest,
                         ::testing::Values(MemoryCase{0, 3},                // before the first row
                                           MemoryCase{511, 3},              // still before it
                                           MemoryCase{100 * 512 + 300, 3},  // in the middle
                                           MemoryCase{511 * 512 + 511, 3},  // before the last row
                                           MemoryCase{589'824, 0}));        // a usual PC

}  // namespace
