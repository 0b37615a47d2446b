/*
 * These tests draw the title screen on an emulated PC and compare its text, colours and cursor
 * with what is expected in video memory. Both the drawing and the tests work through two globals,
 * shell::program and rounds::matchStats, so the fixture resets them before each test and a test
 * sets its statistics before it draws. A status shift of 0 stands for the screen before any match
 * and -20 for the one after it, with the statistics on the right. One test plays a scripted
 * session through runGame instead, and percentHit is checked on its own by a table.
 */
#include "shell/title_screen.h"

#include <cstdint>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/pc_keys.h"
#include "rounds/round_state.h"
#include "shell/entry.h"
#include "shell/program.h"
#include "support/pc_fixture.h"

namespace {

namespace cp437 = pc::cp437;

class TitleScreenTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        shell::program = shell::ProgramState{};
        rounds::matchStats = rounds::MatchStats{};
        // Index 0 belongs to no player; 1 is Blue and 2 is Green, as in the other arrays of the
        // statistics. With both alive no winner line is expected.
        rounds::matchStats.alive = {false, true, true};
    }

    // The shift is passed through the global, so it has to be stored before the call.
    void draw(int16_t shift) {
        shell::program.statusShift = shift;
        shell::drawTitleScreen();
    }

    // A statistics row: the label from the panel's left edge, then Blue's and Green's fields.
    void expectRow(int line, const std::string& label, const std::string& blueField,
                   const std::string& greenField) {
        expectText(43, line, label, 6);
        // The fields follow the label directly, so its length decides their columns: a label of 16
        // characters puts Blue's field of 9 at 59 to 67 and Green's at 68 to 76.
        const int blueColumn = 43 + static_cast<int>(label.size());
        expectText(blueColumn, line, blueField, 1);
        expectText(blueColumn + static_cast<int>(blueField.size()), line, greenField, 2);
    }
};

TEST_F(TitleScreenTest, TitleBlockAndMenuBoxMoveWithTheStatusShift) {
    const std::string rule(20, static_cast<char>(cp437::boxHorizontal));
    const std::string bar(1, static_cast<char>(cp437::boxVertical));
    for (int16_t s : {int16_t{0}, int16_t{-20}}) {
        SCOPED_TRACE(s);
        // A new machine for each shift, so that text from the first pass can't satisfy or spoil
        // the checks of the second.
        makePc(pc::PcConfig{});
        // Row 24 and column 31 count from 0 here and in charAt, while expectText and expectBlank
        // count lines and columns from 1. A row takes 160 bytes, two for each of 80 cells.
        machine->videoMemory()[24 * 160 + 31 * 2] = 'x';  // line 25 is not the title's
        draw(s);
        expectText(34 + s, 4, "ZIRKOVAD 2.0", 12);
        expectText(30 + s, 6, "free software for all", 4);
        // The box is 22 columns wide, two corners and a rule of 20: columns 29 to 50 at shift 0, 9
        // to 30 at shift -20.
        const int left = 29 + s;
        expectText(
            left, 11,
            static_cast<char>(cp437::boxTopLeft) + rule + static_cast<char>(cp437::boxTopRight), 5);
        expectText(left, 12, bar + " <F1>  start game   " + bar, 5);
        expectText(left, 13, bar + " <F2>  instructions " + bar, 5);
        expectText(left, 14, bar + " <F3>  information  " + bar, 5);
        expectText(left, 15, bar + " <F10> exit program " + bar, 5);
        expectText(left, 16,
                   static_cast<char>(cp437::boxBottomLeft) + rule +
                       static_cast<char>(cp437::boxBottomRight),
                   5);
        expectBlank(left + 22, 12, 4);  // the box's window is wider than the box
        EXPECT_EQ(charAt(31, 24), 'x');
        // Row 51 is below the 25 lines of the screen, which keeps the cursor out of sight.
        EXPECT_EQ(machine->video().cursorRow(), 51);
        EXPECT_EQ(machine->video().cursorColumn(), 0);
    }
}

TEST_F(TitleScreenTest, BeforeAnyMatchThereIsNoDividerAndNoStatistics) {
    draw(0);
    for (int line = 1; line <= 24; line++) {
        const bool titleLine = line == 4 || line == 6 || (line >= 11 && line <= 16);
        if (titleLine) {
            expectBlank(1, line, 28);
            expectBlank(52, line, 29);
        } else {
            expectBlank(1, line, 80);
        }
    }
    EXPECT_EQ(attrAt(39, 24), 0x07);  // line 25 as the text mode left it
}

TEST_F(TitleScreenTest, AfterAMatchTheDividerRunsDownToLine25) {
    draw(-20);
    for (int line = 1; line <= 25; line++) {
        expectText(40, line, std::string(1, static_cast<char>(cp437::boxVertical)), 8);
    }
}

TEST_F(TitleScreenTest, MatchLeftBeforeAnyShotShowsZerosAndNoWinner) {
    rounds::matchStats.alive = {false, true, true};
    draw(-20);
    expectText(56, 6, "Statistics", 11);
    // The 21 spaces put BLUE at columns 64 to 67, so it ends where Blue's numbers end; GREEN at 72
    // to 76 does the same for Green's.
    expectText(43, 9, "                     BLUE    ", 1);
    expectText(72, 9, "GREEN", 2);
    expectRow(11, "shots fired     ", "        0", "        0");
    expectRow(12, "shots hit       ", "        0", "        0");
    // This label is one character longer than the others, so the last digit still ends under the
    // header word and the percent sign stands one column past it.
    expectRow(13, "percent hit      ", "       0%", "       0%");
    expectRow(15, "meters dug      ", "        0", "        0");
    expectRow(16, "meters travelled", "        0", "        0");
    for (int line : {7, 8, 10, 14, 17, 18, 19, 20}) {
        expectBlank(43, line, 37);
    }
    EXPECT_EQ(machine->video().cursorRow(), 51);
}

TEST_F(TitleScreenTest, NumbersEndUnderTheHeaderWords) {
    rounds::MatchStats& stats = rounds::matchStats;
    stats.shotsFired = {0, 400, 1};
    stats.shotsHit = {0, 330, -32768};  // a wrapped counter still prints whole
    stats.metersDug = {0, 32767, 12};
    stats.metersTravelled = {0, -32768, 7};
    draw(-20);
    expectRow(11, "shots fired     ", "      400", "        1");
    expectRow(12, "shots hit       ", "      330", "   -32768");
    // 330 of 400 is 82.5 percent, cut to 82. The wrapped counter gives -32768 * 100 / 1, whose
    // nine characters with the sign fill the field exactly.
    expectRow(13, "percent hit      ", "      82%", "-3276800%");
    expectRow(15, "meters dug      ", "    32767", "       12");
    expectRow(16, "meters travelled", "   -32768", "        7");
}

TEST_F(TitleScreenTest, HeaderBlinksForTheLeaderAndTheWinnerLineNeedsADestroyedTank) {
    struct Case {
        int16_t blueWins, greenWins;
        bool blueAlive, greenAlive;
        uint8_t blueAttr, greenAttr;
        const char* winner;  // nullptr: no winner line
    };
    // Adding 128 sets the blink bit of a text attribute; it is expected for the side with more
    // wins and for neither at equal wins. The winner's name follows the wins too, not who is still
    // alive: at 2:2 it is GREEN although Blue's tank is the one left.
    const Case cases[] = {
        {1, 3, false, true, 1, 2 + 128, "GREEN"},  // won 3 to 1 by Green
        {3, 0, true, false, 1 + 128, 2, "BLUE"},
        {2, 1, true, true, 1 + 128, 2, nullptr},  // left with ESC while both lived
        {1, 1, true, true, 1, 2, nullptr},
        {2, 2, true, false, 1, 2, "GREEN"},  // left during a round's end at equal wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blueWins << ":" << c.greenWins);
        makePc(pc::PcConfig{});
        rounds::matchStats.wins = {0, c.blueWins, c.greenWins};
        rounds::matchStats.alive = {false, c.blueAlive, c.greenAlive};
        draw(-20);
        expectText(64, 9, "BLUE", c.blueAttr);
        expectText(72, 9, "GREEN", c.greenAttr);
        if (c.winner == nullptr) {
            expectBlank(43, 19, 37);
            continue;
        }
        const std::string name = c.winner;
        expectText(43, 19, "The winner is ", 6);
        expectText(57, 19, name, name == "BLUE" ? 1 : 2);
        expectText(57 + static_cast<int>(name.size()), 19, ".", 6);
        expectBlank(58 + static_cast<int>(name.size()), 19, 2);
    }
}

// Everything is scheduled before runGame starts, in microseconds of the emulated machine: F1
// starts a match, two Escs lead back to the title, a third redraws it and F10 ends the program.
// The checks run as callbacks between the keys.
TEST_F(TitleScreenTest, EscAfterAMatchDrawsTheSameStatisticsAgain) {
    constexpr uint64_t ms = 1000;
    auto press = [&](uint64_t at, uint8_t scan) {  // held long enough for a frame to see it
        backend->scheduleBytes(at, pc::makeBytes(pc::PcKey{scan, false}));
        backend->scheduleBytes(at + 150 * ms, pc::breakBytes(pc::PcKey{scan, false}));
    };
    constexpr uint8_t scanEsc = 0x01, scanF1 = 0x3B, scanF10 = 0x44;
    std::vector<uint8_t> statistics;
    press(3000 * ms, scanF1);
    press(12000 * ms, scanEsc);  // ends the match before any shot
    press(20000 * ms, scanEsc);  // leaves the overview
    backend->schedule(22000 * ms, [&](pc::Pc&) {
        EXPECT_EQ(shell::program.statusShift, -20);
        expectRow(11, "shots fired     ", "        0", "        0");
        expectRow(13, "percent hit      ", "       0%", "       0%");
        expectBlank(43, 19, 37);
        expectText(12, 25, "  (world ready)  ", 2);  // the next World, at column 12
        statistics.assign(machine->videoMemory(), machine->videoMemory() + 24 * 160);
        // Planted after the copy was taken, so the later comparison holds only if Esc really draws
        // the screen again.
        machine->videoMemory()[12 * 160 + 60 * 2] = 'x';  // gone once ESC redraws
    });
    press(23000 * ms, scanEsc);
    backend->schedule(24000 * ms, [&](pc::Pc&) {
        EXPECT_EQ(std::vector<uint8_t>(machine->videoMemory(), machine->videoMemory() + 24 * 160),
                  statistics);
        expectText(40, 25, std::string(1, static_cast<char>(cp437::boxVertical)), 8);
    });
    press(25000 * ms, scanF10);
    const shell::RunResult result = shell::runGame(1);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(result.stoppedByScript);
    // Shows that the first callback ran; its checks would otherwise be skipped unnoticed.
    EXPECT_FALSE(statistics.empty());
}

TEST(PercentHit, IsExactAndTruncatesTowardZeroForEveryCounterValue) {
    struct Case {
        int16_t hits, fired;
        int32_t percent;
    };
    // Zero shots count as one, so 7 hits of 0 give 700 and 0 of 0 gives 0. The product needs 32
    // bits: 32767 * 100 is 3276700. Division drops the fraction on either side of zero, as in
    // 3276700 / -32768, which is -99.99 and becomes -99.
    const Case cases[] = {
        {2, 3, 66},
        {0, 0, 0},
        {7, 0, 700},
        {330, 400, 82},
        {32767, 1, 3276700},
        {-32768, 1, -3276800},
        {-32768, -1, 3276800},
        {32767, -32768, -99},
        {-1, 3, -33},
        {1, -3, -33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::percentHit(c.hits, c.fired), c.percent) << c.hits << "/" << c.fired;
    }
}

}  // namespace
