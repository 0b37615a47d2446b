// A whole round of combat through the real program on the virtual clock: Green drives into
// Blue's line of fire, Blue shoots it seven times, and the next round's banner shows Blue one up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "keyboard/key_state.h"
#include "pc/pc_keys.h"
#include "rounds/round_state.h"
#include "screen/low_res.h"
#include "shell/entry.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

constexpr uint64_t ms = 1000;
constexpr uint64_t frameMicros = 54'925;  // one timer tick

struct Box {
    int left = 9999, top = 9999, right = -1, bottom = -1;
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
};

// The walls of a base, colour 9 for Blue and 10 for Green, enclose its centre.
Box boxOfColour(world::TerrainColor color) {
    Box box;
    for (int y = 0; y < world::worldHeight; y++) {
        for (int x = 0; x < world::worldWidth; x++) {
            if (world::worldGet(static_cast<int16_t>(x), static_cast<int16_t>(y)) == color) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

void fillWorld(int x0, int y0, int x1, int y1, world::TerrainColor color) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); y++) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); x++) {
            world::worldSet(static_cast<int16_t>(x), static_cast<int16_t>(y), color);
        }
    }
}

class CombatEndToEndTest : public testing_support::PcFixture {
  protected:
    void TearDown() override {
        screen::leaveLowRes();
        PcFixture::TearDown();
    }

    void watch(uint64_t at) {
        backend->schedule(at, [this](pc::Pc&) {
            observe();
            if (!done) {
                watch(backend->now() + 20 * ms);
            }
        });
    }

    void observe() {
        const uint64_t now = backend->now();
        if (!lowResSeen && keyboard::keyboardInstalled() && screen::lowRes.modeActive) {
            lowResSeen = now;
        } else if (lowResSeen && !carved && now >= lowResSeen + 200 * ms) {
            carveAndScript(now);
            carved = true;
        } else if (carved && !screen::lowRes.modeActive &&
                   textAt(33, 8, 11) == "\xB3 ROUND 2 \xB3") {
            blueScore = textAt(26, 17, 1);
            greenScore = textAt(51, 17, 1);
            hits = rounds::matchStats.shotsHit[1];
            done = true;
            backend->stopAt(now + 10 * ms);
        }
    }

    void press(uint64_t at, uint8_t make, bool extended) {
        backend->scheduleBytes(at, pc::makeBytes({make, extended}));
    }
    void release(uint64_t at, uint8_t make, bool extended) {
        backend->scheduleBytes(at, pc::breakBytes({make, extended}));
    }

    // Blue stays in its base; a corridor along Blue's row and one down Green's column lead Green
    // in front of Blue's cannon. Rock above and below Blue's row stops Green's vertical drive
    // exactly on that row.
    void carveAndScript(uint64_t now) {
        const Box blue = boxOfColour(9), green = boxOfColour(10);
        ASSERT_EQ(blue.right - blue.left, 34);
        ASSERT_EQ(green.bottom - green.top, 34);
        x1 = blue.centreX(), y1 = blue.centreY(), x2 = green.centreX(), y2 = green.centreY();
        ASSERT_GE(std::abs(x2 - x1), 60) << "pick another seed";
        ASSERT_GE(std::abs(y2 - y1), 30) << "pick another seed";
        const int towardsBlue = x1 < x2 ? -1 : 1;
        const int down = y1 > y2 ? 1 : -1;  // Green's way to Blue's row

        fillWorld(x1 - 18 * towardsBlue, y1 - 4, x2 - 4 * towardsBlue, y1 + 4, 7);
        fillWorld(x1, y1 - 3, x2 - 3 * towardsBlue, y1 + 3, 0);
        fillWorld(x2 - 3, y2, x2 + 3, y1 - 4 * down, 0);

        const uint64_t start = now + 10 * ms;
        const int verticalFrames = std::abs(y1 - y2) + 8;
        const uint8_t vertical = down > 0 ? 0x50 : 0x48;           // cursor down or up
        const uint8_t horizontal = towardsBlue < 0 ? 0x4B : 0x4D;  // cursor left or right
        press(start, vertical, true);
        release(start + verticalFrames * frameMicros, vertical, true);
        press(start + verticalFrames * frameMicros, horizontal, true);
        if (towardsBlue > 0) {  // Blue faces east at the start: a short press turns it west
            press(start, 0x1E, false);
            release(start + frameMicros * 3 / 2, 0x1E, false);
        }
        press(start + verticalFrames * frameMicros, 0x1D, false);  // Blue holds fire
    }

    uint64_t lowResSeen = 0;
    bool carved = false, done = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string blueScore, greenScore;
    int hits = 0;
};

TEST_F(CombatEndToEndTest, SevenHitsWinTheRound) {
    backend->scheduleBytes(2000 * ms, {0x3B, 0xBB});  // F1
    watch(0);
    const shell::RunResult result = shell::runGame(12345);

    EXPECT_TRUE(result.stoppedByScript);
    ASSERT_TRUE(done) << "no second round; bases at " << x1 << "," << y1 << " and " << x2 << ","
                      << y2;
    EXPECT_EQ(hits, 7);
    EXPECT_EQ(blueScore, "1");
    EXPECT_EQ(greenScore, "0");
}

}  // namespace
