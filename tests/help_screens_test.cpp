/*
 * Checks the instruction and information screens cell by cell, characters and colours alike, first
 * by calling them directly and then under the real menu loop. The screens block while they wait
 * for a key, so a test schedules its key presses and its checks at set times beforehand, and the
 * checks run as callbacks while the screen is up. Scheduling therefore has to come before the call
 * that shows the screen. The program state and the fixed date are global and are set afresh for
 * each test. Lines and columns count from 1 as on the console, except in charAt, attrAt and
 * textAt, which count from 0.
 */
#include "shell/help_screens.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/pc_keys.h"
#include "shell/entry.h"
#include "shell/program.h"
#include "shell/program_flow.h"
#include "shell/system_date.h"
#include "support/pc_fixture.h"
#include "world/world_builder.h"

namespace {

constexpr uint8_t scanEsc = 0x01, scanF1 = 0x3B, scanF2 = 0x3C, scanF3 = 0x3D, scanF10 = 0x44;
// Times are scheduled in microseconds, so "5 * ms" is 5000.
constexpr uint64_t ms = 1000;

using Cells = std::vector<uint8_t>;

class HelpScreensTest : public testing_support::PcFixture {
  protected:
    // The base class goes first because it sets up the machine. The program state is global and
    // would otherwise carry over from the test before, and the fixed date keeps the contact
    // address from depending on the day of the run.
    void SetUp() override {
        PcFixture::SetUp();
        shell::program = shell::ProgramState{};
        shell::setFixedSystemDate(shell::CalendarMonth{2026, 3});
    }
    void TearDown() override {
        // Back to the real date, so that tests after this one do not inherit the fixed one.
        shell::setFixedSystemDate(std::nullopt);
        PcFixture::TearDown();
    }

    // What the menu loop leaves before it calls a help screen, with a status text on line 25.
    void prepareLikeTheMenu() {
        pc::Console& con = pc::console();
        con.window(1, 1, 80, 25);
        con.gotoXY(32, 25);
        con.textColor(1);
        con.write("(creating world)");
        shell::clearMenuArea();
    }

    // The key goes up one millisecond after it goes down. Both codes are delivered, so the code
    // under test has to deal with the release as well.
    void press(uint64_t at, uint8_t scan) {
        backend->scheduleBytes(at, pc::makeBytes(pc::PcKey{scan, false}));
        backend->scheduleBytes(at + ms, pc::breakBytes(pc::PcKey{scan, false}));
    }

    // Text of the implementer's own: starts at `first`, stays within `first`..`last`, all in one
    // colour.
    void expectBlock(int line, int first, int last, uint8_t attribute) {
        // The first column must hold a character, which pins down where the text starts. Where it
        // ends is left open, and spaces are skipped in the colour check.
        EXPECT_NE(charAt(first - 1, line - 1), ' ') << "line " << line << " column " << first;
        for (int column = first; column <= last; column++) {
            if (charAt(column - 1, line - 1) != ' ') {
                EXPECT_EQ(attrAt(column - 1, line - 1), attribute)
                    << "line " << line << " column " << column;
            }
        }
    }

    void expectFooter(const std::string& prompt) {
        expectText(1, 24, std::string(80, '_'), 0x08);
        expectText(53, 25, prompt, 15);
    }

    void expectStatusText() { expectText(32, 25, "(creating world)", 1); }

    // Copies whole screen lines, both ends included. A line is 80 cells of two bytes, so lines(13,
    // 23) is bytes 1920 to 3679, and comparing two copies compares colours as well as characters.
    Cells lines(int first, int last) const {
        const uint8_t* video = machine->videoMemory();
        return Cells(video + (first - 1) * 160, video + last * 160);
    }
};

struct Piece {
    uint8_t colour;
    std::string text;
};
// One line as it should appear: the first piece starts at the column given and each further piece
// follows directly on the one before.
struct ScreenLine {
    int line;
    int column;
    std::vector<Piece> pieces;
};

const std::vector<ScreenLine>& instructionLines() {
    // The two colours used most in the table: 3 is cyan for the running text and 11 is light cyan
    // for the headings.
    constexpr uint8_t c = 3, lc = 11;
    static const std::vector<ScreenLine> table = {
        {1, 34, {{14, "INSTRUCTIONS"}}},
        {3,
         1,
         {{c, "ZIRKOVAD is a two player game.  The objective of the game is to be the first to"}}},
        {4,
         1,
         {{c, "win three rounds.  A round continues until one tank blows up (from being shot or"}}},
        {5, 1, {{c, "simply running out of energy)."}}},
        {7,
         1,
         {{lc, "The display:  "},
          {c, "Each player has a view screen and an instrument panel with two"}}},
        {8,
         1,
         {{c, "meters.  The view screen shows your surroundings from above (about 1% of the"}}},
        {9, 1, {{c, "entire \"world\").  The two meters indicate the player's energy and shield"}}},
        {10, 1, {{c, "condition."}}},
        {12,
         1,
         {{lc, "The controls:  "},
          {9, "BLUE"},
          {c, " player:            \xFA               "},
          {10, "GREEN"},
          {c, " player:"}}},
        {13, 1, {{c, "        <W> up                         \xFA"}}},
        {14,
         1,
         {{c,
           "left <A>   <D> right   <CTRL> fires    \xFA"
           "       arrow keys       <ENTER> fires"}}},
        {15, 1, {{c, "        <S> down                       \xFA"}}},
        {16,
         1,
         {{c, "Hold two direction keys at once to move diagonally.  <F1>, <F2> sound on, off"}}},
        {18,
         1,
         {{lc, "The game:  "},
          {c, "Players can move in one of 8 directions.  Movement in tunnels is"}}},
        {19,
         1,
         {{c, "three times as fast as normal digging.  Fast digging can be accomplished by"}}},
        {20,
         1,
         {{c, "firing the tank's cannon while moving.  Various actions use up different amounts"}}},
        {21,
         1,
         {{c, "of energy: moving costs some energy, digging costs more, and shooting costs the"}}},
        {22,
         1,
         {{c, "most.  Shields are damaged when hit by the other player's cannon.  Players can"}}},
        {23,
         1,
         {{c, "refuel at either base but can repair their shields only at their own bases."}}},
    };
    return table;
}

TEST_F(HelpScreensTest, InstructionsShowEveryLineInItsColoursAboveTheFooter) {
    prepareLikeTheMenu();
    shell::showInstructions();
    // Indexed by the line number itself, so entry 0 stays unused.
    std::array<bool, 25> written{};
    for (const ScreenLine& l : instructionLines()) {
        SCOPED_TRACE(l.line);
        written[l.line] = true;
        int column = l.column;
        // A line that starts in column 1 asks for zero blank cells here.
        expectBlank(1, l.line, column - 1);
        for (const Piece& p : l.pieces) {
            expectText(column, l.line, p.text, p.colour);
            column += static_cast<int>(p.text.size());
        }
        // The column is now one past the last piece, so 81 - column cells are left. The title of
        // 12 characters starts in column 34, which leaves column at 46 and 35 cells to be blank.
        expectBlank(column, l.line, 81 - column);
    }
    for (int line = 1; line <= 23; line++) {
        if (!written[line]) {
            expectBlank(1, line, 80);
        }
    }
    expectFooter(" Press <ESC> for main menu.");
    expectStatusText();
    EXPECT_EQ(attrAt(79, 24), 0x07);  // column 80 of line 25 is not the footer's
    // The cursor is parked below the 25 rows shown, which hides it.
    EXPECT_EQ(machine->video().cursorRow(), 51);
}

TEST_F(HelpScreensTest, InformationTurnsThePageOnAFunctionKeyAndScrollsTheTextUp) {
    prepareLikeTheMenu();
    // Filled by the callback while page 1 is up, because that page is gone by the time
    // showInformation() returns.
    Cells pageOneBottom;
    // Runs at 5 ms, while the screen waits for a key, and F1 at 10 ms then turns the page. With
    // the two times the other way round the checks would meet page 2.
    backend->schedule(5 * ms, [&](pc::Pc&) {
        SCOPED_TRACE("page 1");
        expectText(34, 1, "INFORMATION", 10);
        expectBlank(1, 2, 80);
        expectBlock(3, 1, 41, 14);
        expectText(42, 3, "  The program uses the undocumented", 14);
        expectText(1, 4,
                   "low-res graphics mode (160x100 in 16 colors).  When running with a VGA or MCGA",
                   14);
        expectText(1, 5,
                   "graphics adaptor, ZIRKOVAD will modify the palette for nicer colors.  ZIRKOVAD",
                   14);
        expectText(1, 6,
                   "is designed to run on a computer with at least the speed of a 6MHz IBM PC-AT.",
                   14);
        expectText(1, 7,
                   "The program adjusts for CPU speed on faster machines but cannot run at full",
                   14);
        expectText(1, 8,
                   "speed on slower ones.  The time needed to \"create the world\" can be rather",
                   14);
        expectText(1, 9, "long on a 4.77 MHz PC.", 14);
        expectBlank(1, 10, 80);
        for (int line = 11; line <= 14; line++) {
            expectBlock(line, 1, 75, 14);
            expectBlank(76, line, 5);
        }
        expectBlank(1, 15, 80);
        for (int line = 16; line <= 18; line++) {
            expectBlank(1, line, 26);
            expectBlock(line, 27, 56, 11);
            expectBlank(57, line, 24);
        }
        expectBlank(1, 19, 80);
        expectBlock(20, 1, 80, 14);
        expectBlank(1, 21, 80);
        for (int line = 22; line <= 23; line++) {
            expectBlock(line, 1, 14, 15);
            expectBlank(15, line, 1);
            expectBlock(line, 16, 78, 14);
        }
        expectFooter("Press any key to continue.");
        expectStatusText();
        EXPECT_EQ(machine->video().cursorRow(), 51);
        pageOneBottom = lines(13, 23);
    });
    press(10 * ms, scanF1);
    shell::showInformation();

    // A release code left in the keyboard buffer would be taken for the next key by whoever reads
    // it.
    EXPECT_FALSE(pc::console().keyPressed()) << "both codes of F1 are read";
    EXPECT_EQ(lines(1, 11), pageOneBottom) << "page 1 from line 13 on moved up by 12 lines";
    for (int line = 12; line <= 13; line++) {  // offer 1's last title line, then its price
        expectBlock(line, 1, 14, line == 12 ? 15 : 10);
        expectBlank(15, line, 1);
    }
    for (int line = 12; line <= 14; line++) {
        expectBlock(line, 16, 78, 14);
    }
    expectBlank(1, 14, 15);
    expectBlank(1, 15, 80);
    expectBlank(1, 16, 80);
    for (int line = 17; line <= 19; line++) {  // offer 2's title lines, then its price
        // A price is light green (10), a title white (15).
        expectBlock(line, 1, 14, line == 19 ? 10 : 15);
        expectBlank(15, line, 1);
    }
    for (int line = 17; line <= 22; line++) {
        expectBlock(line, 16, 78, 14);
        expectBlank(79, line, 2);
    }
    for (int line = 20; line <= 22; line++) {
        expectBlank(1, line, 15);
    }
    expectBlank(1, 23, 80);
    expectFooter(" Press <ESC> for main menu.");
    expectStatusText();
    EXPECT_EQ(machine->video().cursorRow(), 51);
}

TEST_F(HelpScreensTest, TheSystemDateChoosesTheContactAddress) {
    struct Case {
        int16_t year;
        int8_t month;
        bool variantA;
    };
    // Variant B holds from January 1988 to May 1991 and variant A before and after. The cases
    // stand on both sides of each change, so a border moved by one month is noticed. December 1990
    // also catches a test of the month that ignores the year.
    const Case cases[] = {
        {1987, 12, true}, {1988, 1, false}, {1990, 12, false}, {1991, 5, false},
        {1991, 6, true},  {1992, 1, true},  {2026, 3, true},
    };
    std::array<Cells, 2> address{};  // [1] variant A, [0] variant B
    Cells name;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << int{c.month});
        // A new machine for each date, so the screen starts blank and the marks at 5 and 10 ms can
        // be used again.
        makePc(pc::PcConfig{});
        shell::setFixedSystemDate(shell::CalendarMonth{c.year, c.month});
        prepareLikeTheMenu();
        Cells shownName, shownAddress;
        backend->schedule(5 * ms, [&](pc::Pc&) {
            shownName = lines(16, 16);
            shownAddress = lines(17, 18);
        });
        press(10 * ms, scanEsc);
        shell::showInformation();
        // The first case sets the name that later ones must repeat: the date may change the
        // address but not the name.
        if (name.empty()) {
            name = shownName;
        }
        EXPECT_EQ(shownName, name);
        // The flag picks the slot. The first case of a variant fills it and the others of that
        // variant must match it.
        Cells& expected = address[c.variantA];
        if (expected.empty()) {
            expected = shownAddress;
        }
        EXPECT_EQ(shownAddress, expected);
    }
    // Without this the test would also pass if the date made no difference at all.
    EXPECT_NE(address[0], address[1]);
}

// The screens under the menu loop, with the real program and its world generation.
class HelpScreensMenuTest : public HelpScreensTest {
  protected:
    void run() {
        // Returns only when the program ends, so everything must be scheduled before run(). The
        // two checks make sure that it ended through its own F10 and not because the script ran
        // out.
        const shell::RunResult result = shell::runGame(1);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_FALSE(result.stoppedByScript);
    }
};

TEST_F(HelpScreensMenuTest, WorldBecomesReadyUnderTheInstructionsAndEscBringsBackTheTitle) {
    Cells instructions;
    press(100 * ms, scanF2);
    backend->schedule(200 * ms, [&](pc::Pc&) {
        // If the world were finished by now, the later check that it becomes ready under the
        // screen would prove nothing.
        EXPECT_NE(world::builder.worldStage, world::stageReady)
            << "the test needs a World in progress";
        expectText(32, 25, "(creating world)", 1);
        expectText(34, 1, "INSTRUCTIONS", 14);
        instructions = lines(1, 24);
    });
    backend->schedule(5000 * ms, [&](pc::Pc&) {
        EXPECT_EQ(world::builder.worldStage, world::stageReady);
        EXPECT_EQ(lines(1, 24), instructions);
        // The new text is 17 characters long with its spaces and so covers all 16 of the old one.
        expectText(32, 25, "  (world ready)  ", 2);
        expectText(53, 25, " Press <ESC> for main menu.", 15);
    });
    press(5100 * ms, scanEsc);
    backend->schedule(5200 * ms, [&](pc::Pc&) {
        expectText(34, 4, "ZIRKOVAD 2.0", 12);
        expectBlank(1, 24, 80);
        expectText(32, 25, "  (world ready)  ", 2);
        // Columns 50 to 80, which include the 27 characters of the prompt.
        expectBlank(50, 25, 31);
        // The cell where the prompt began. Its attribute is checked too, since a blank check alone
        // may not show that the colour was reset.
        EXPECT_EQ(attrAt(52, 24), 0x00);
    });
    press(5300 * ms, scanF10);
    run();
}

TEST_F(HelpScreensMenuTest, PageKeysOfTheInformationScreenOnlyTurnThePage) {
    // F1 as the page key starts no match; ESC as the page key does not leave the screen.
    for (uint8_t pageKey : {scanF1, scanEsc}) {
        SCOPED_TRACE(int{pageKey});
        // The loop plays the program twice on the same time marks, so each round needs a new
        // machine.
        makePc(pc::PcConfig{});
        press(2000 * ms, scanF3);
        // F1 and Esc both mean something to the menu, so each would show if the key that turns the
        // page were also passed on to it.
        press(2100 * ms, pageKey);
        backend->schedule(2300 * ms, [&](pc::Pc&) {
            // Checked 200 ms after the page key, time enough for the menu to have acted on a key
            // it should not have seen.
            EXPECT_EQ(shell::program.statusShift, 0);
            expectFooter(" Press <ESC> for main menu.");
            EXPECT_NE(textAt(0, 7, 80), std::string(80, ' ')) << "the offers heading on line 8";
        });
        press(2400 * ms, scanEsc);
        backend->schedule(2500 * ms, [&](pc::Pc&) {
            expectText(34, 4, "ZIRKOVAD 2.0", 12);
            expectBlank(50, 25, 31);
        });
        // The next page wait gets a key of its own: nothing of the last one is left over.
        press(2600 * ms, scanF3);
        // If a code of the earlier keys were still waiting, page 1 would be passed over at once
        // and this prompt would be missing.
        backend->schedule(2700 * ms, [&](pc::Pc&) { expectFooter("Press any key to continue."); });
        press(2800 * ms, scanF1);
        // Pressed while page 2 is up, with no Esc before it, so F10 ends the program from there
        // too.
        press(2900 * ms, scanF10);
        run();
    }
}

}  // namespace
