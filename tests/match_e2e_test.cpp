// The whole program from the menu through a match and back, on the virtual clock: F1, the banner,
// the play screen, ESC, the World overview, a key, the menu with the statistics, F10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_state.h"
#include "screen/low_res.h"
#include "shell/entry.h"
#include "support/pc_fixture.h"

namespace {

constexpr uint64_t ms = 1000;

enum class Phase { menu, banner, play, overview, after };

class MatchEndToEndTest : public testing_support::PcFixture {
  protected:
    void TearDown() override {
        screen::leaveLowRes();
        PcFixture::TearDown();
    }
    bool screenShows(std::string_view text, int rows = 25) const {
        for (int row = 0; row < rows; row++) {
            if (textAt(0, row, 80).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Looks at the machine every 50 ms of virtual time and answers each phase with its keys.
    void watch(uint64_t at) {
        backend->schedule(at, [this](pc::Pc&) {
            observe();
            if (phase != Phase::after || !quitSent) {
                watch(backend->now() + 50 * ms);
            }
        });
    }
    void observe() {
        const bool installed = keyboard::keyboardInstalled();
        const bool lowRes = screen::lowRes.modeActive;
        const uint64_t now = backend->now();
        if (phase == Phase::menu && installed && !lowRes && screenShows("ROUND 1")) {
            phase = Phase::banner;
            bannerSeen = now;
        } else if (phase == Phase::banner && installed && lowRes) {
            phase = Phase::play;
            playSeen = now;
        } else if (phase == Phase::play && now >= playSeen + 1000 * ms && !escSent) {
            playScreen.assign(machine->videoMemory(), machine->videoMemory() + 16000);
            backend->scheduleBytes(now + 10 * ms, {0x01});
            backend->scheduleBytes(now + 200 * ms, {0x81});
            escSent = true;
        } else if (phase == Phase::play && !installed && lowRes) {
            phase = Phase::overview;
            overviewSeen = now;
            backend->scheduleBytes(now + 500 * ms, {0x39, 0xB9});
        } else if (phase == Phase::overview && !lowRes) {
            phase = Phase::after;
        } else if (phase == Phase::after && !quitSent && screenShows("Statistics")) {
            menuAfterMatch = true;
            backend->scheduleBytes(now + 100 * ms, {0x44, 0xC4});  // F10
            quitSent = true;
        }
    }

    Phase phase = Phase::menu;
    uint64_t bannerSeen = 0, playSeen = 0, overviewSeen = 0;
    bool escSent = false, quitSent = false, menuAfterMatch = false;
    std::vector<uint8_t> playScreen;
};

TEST_F(MatchEndToEndTest, FromTheMenuThroughAMatchAndBack) {
    backend->scheduleBytes(2000 * ms, {0x3B, 0xBB});  // F1
    watch(0);
    const shell::RunResult result = shell::runGame(12345);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(result.stoppedByScript);
    ASSERT_EQ(phase, Phase::after);
    EXPECT_TRUE(menuAfterMatch);
    // The banner's sweep lasts its 3.2 s before play begins.
    EXPECT_GE(playSeen - bannerSeen, 3000 * ms);
    EXPECT_LE(playSeen - bannerSeen, 3400 * ms);

    // The play screen as the frames left it: the frame, both views with a tank in the middle,
    // both panels with full meters.
    ASSERT_EQ(playScreen.size(), 16000u);
    auto cell = [&](int column, int row) { return &playScreen[160 * row + 2 * column]; };
    EXPECT_EQ(cell(0, 0)[0], 176);
    EXPECT_EQ(cell(0, 0)[1], 0x01);
    EXPECT_EQ(cell(39, 40)[0], 176);
    EXPECT_EQ(cell(20, 40)[0], 221);
    EXPECT_EQ(cell(60, 40)[0], 221);
    EXPECT_EQ(cell(20, 86)[1], 13 * 17);  // panel colour on the emulated VGA
    for (int p = 1; p <= 2; p++) {
        const int left = p == 1 ? 1 : 41;
        // The tank's centre, its barrel, is in view row 38, view column 38 or 39: cell 19.
        const uint8_t centre = cell(left + 19, 2 + 38)[1];
        EXPECT_TRUE((centre & 0x0F) == 14 || (centre >> 4) == 14) << "player " << p;
        // Full bars: energy (yellow) and shield (light cyan) in their windows' last columns.
        const int meterColumn = p == 1 ? 32 : 72;
        EXPECT_EQ(cell(meterColumn, 80)[1] & 0x0F, 14) << p;
        EXPECT_EQ(cell(meterColumn, 91)[1] & 0x0F, 11) << p;
    }
}

// The program stopped in the middle of play: the game's keyboard handler is gone before the
// exit report, and typing reaches the BIOS again.
TEST_F(MatchEndToEndTest, StopDuringPlayGivesTheKeyboardBack) {
    backend->scheduleBytes(2000 * ms, {0x3B, 0xBB});  // F1
    bool stoppedInPlay = false;
    backend->schedule(9000 * ms, [&](pc::Pc&) {
        stoppedInPlay = keyboard::keyboardInstalled() && screen::lowRes.modeActive;
        throw pc::ProgramStop{pc::ProgramStop::Cause::terminated};
    });
    const shell::RunResult result = shell::runGame(99);
    EXPECT_TRUE(stoppedInPlay);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(keyboard::keyboardInstalled());
    EXPECT_EQ(machine->getInterruptVector(9), &pc::biosKeyboardInterrupt);
    typeScan(0x1E);
    EXPECT_TRUE(machine->biosKeyAvailable());
}

}  // namespace
