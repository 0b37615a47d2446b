#include "screen/overview.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "screen/low_res.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

constexpr int screenBytes = 160 * 100;

// The banner as the players must read it.
constexpr std::array<std::string_view, 5> banner = {
    "***  ***  ***  **  **    **  *  * *   *   *  * *** *   *",
    "*  * *  * *   *   *     *  * ** *  * *    * *  *    * * ",
    "***  ***  **   *   *    **** * **   *     **   **    *  ",
    "*    *  * *     *   *   *  * *  *   *     * *  *     *  ",
    "*    *  * *** **  **    *  * *  *   *     *  * ***   *  ",
};

class OverviewTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
        // Every colour somewhere, base walls included, in a pattern no sampling step hides.
        for (int16_t y = 0; y < world::worldHeight; y++) {
            for (int16_t x = 0; x < world::worldWidth; x++) {
                world::worldSet(x, y, static_cast<world::TerrainColor>((x / 7 + 3 * (y / 7)) % 16));
            }
        }
        state.baseX = {0, 304, 613};  // 7 x 43 + 3 and 7 x 87 + 4
        state.baseY = {0, 200, 332};  // 7 x 28 + 4 and 7 x 47 + 3
    }

    // Runs the overview; the screen is captured when the key arrives, then the key is typed.
    void showAndPress(std::vector<uint8_t> keyBytes) {
        backend->schedule(5000, [this](pc::Pc& pc) {
            seen.assign(pc.videoMemory(), pc.videoMemory() + screenBytes);
            wasLowRes = screen::lowRes.modeActive;
        });
        backend->scheduleBytes(5000, std::move(keyBytes));
        screen::showWorldOverview(state);
    }

    uint8_t seenPixel(int x, int y) const {
        const uint8_t attribute = seen[y * 160 + (x & ~1) + 1];
        return (x & 1) ? attribute >> 4 : attribute & 0x0F;
    }
    uint8_t seenChar(int column, int row) const { return seen[(row * 80 + column) * 2]; }

    rounds::RoundState state;
    std::vector<uint8_t> seen;
    bool wasLowRes = false;
};

// The colour the overview must show at screen pixel (x, y), before markers.
int expectedPixel(int x, int y) {
    if (x >= 8 && x <= 151 && y >= 5 && y <= 77) {
        const int colour =
            world::worldGet(static_cast<int16_t>(7 * (x - 7)), static_cast<int16_t>(7 * (y - 5)));
        return colour == 9 || colour == 10 ? 0 : colour;
    }
    if (x >= 52 && x <= 107 && y >= 87 && y <= 91) {
        return banner[y - 87][x - 52] == '*' ? 14 : 1;
    }
    if (x >= 44 && x <= 115 && y >= 85 && y <= 93) {
        return 1;
    }
    return (x & 1) ? 0 : 1;  // light shade: foreground 1 on background 0
}

TEST_F(OverviewTest, ShowsTheSampledWorldMarkersAndBanner) {
    const std::vector<uint8_t> worldBefore(world::worldBase(),
                                           world::worldBase() + world::worldBytes);
    showAndPress({0x1E, 0x9E});
    ASSERT_TRUE(wasLowRes);

    std::array<std::array<int, 160>, 100> expected{};
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 160; x++) {
            expected[y][x] = expectedPixel(x, y);
        }
    }
    // Markers at the sample nearest the centre: (304 + 3) div 7 = 43, (200 + 3) div 7 = 29, ...
    struct Marker {
        int cx, cy, colour;
    };
    for (const Marker& m : {Marker{43 + 7, 29 + 5, 9}, Marker{88 + 7, 47 + 5, 10}}) {
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                const bool outline = dx == -2 || dx == 2 || ((dy == -2 || dy == 2) && dx != 0);
                if (outline) {
                    expected[m.cy + dy][m.cx + dx] = m.colour;
                }
            }
        }
    }
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 160; x++) {
            ASSERT_EQ(seenPixel(x, y), expected[y][x]) << "pixel " << x << "," << y;
        }
    }
    for (int row = 0; row < 100; row++) {
        for (int column = 0; column < 80; column++) {
            const bool map = column >= 4 && column <= 75 && row >= 5 && row <= 77;
            const bool bannerArea = column >= 22 && column <= 57 && row >= 85 && row <= 93;
            ASSERT_EQ(seenChar(column, row), map || bannerArea ? 221 : 176) << column << "," << row;
        }
    }

    // Back in text mode with a cleared screen; the World is as it was.
    EXPECT_FALSE(screen::lowRes.modeActive);
    for (int row = 0; row < 25; row++) {
        for (int column = 0; column < 80; column++) {
            ASSERT_EQ(charAt(column, row), ' ') << column << "," << row;
            ASSERT_EQ(attrAt(column, row) & 0xF0, 0) << column << "," << row;
        }
    }
    EXPECT_EQ(std::memcmp(world::worldBase(), worldBefore.data(), world::worldBytes), 0);
}

TEST_F(OverviewTest, AnyKeyEndsItAndLeavesNothingPending) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"A", {0x1E, 0x9E}},
        {"F1, no character", {0x3B, 0xBB}},
        {"right arrow, no character", {0xE0, 0x4D, 0xE0, 0xCD}},
        {"Enter", {0x1C, 0x9C}},
    };
    for (const Case& c : cases) {
        showAndPress(c.bytes);
        EXPECT_TRUE(wasLowRes) << c.name;
        EXPECT_FALSE(screen::lowRes.modeActive) << c.name;
        // The whole key is consumed, scan code included: the next screen that waits on the
        // console must wait for a key of its own.
        EXPECT_FALSE(pc::console().keyPressed()) << c.name;
        EXPECT_FALSE(machine->biosKeyAvailable()) << c.name;
    }
}

}  // namespace
