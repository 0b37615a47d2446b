/*
 * Drives the text console through pc::console() and reads characters and attributes back from the
 * screen. Console positions count from 1 within the current window, while textAt, charAt and
 * attrAt count cells of the whole screen from 0. Window, colours and cursor stay as set from one
 * call to the next, so the order of calls in a test matters. The keyboard tests fill the BIOS
 * buffer before they read.
 */
#include "pc/console.h"

#include <cstring>

#include "support/pc_fixture.h"

namespace {

using ConsoleTest = testing_support::PcFixture;

TEST_F(ConsoleTest, WritesAtTheCursorInTheCurrentColours) {
    pc::Console& con = pc::console();
    con.textColor(12 + 128);
    con.textBackground(1);
    con.gotoXY(34, 4);
    con.write("ZIRKOVAD");
    EXPECT_EQ(textAt(33, 3, 8), "ZIRKOVAD");
    // 128 sets the blink bit, background 1 goes to bit 4 and colour 12 to the low four bits: 0x9C
    // in all.
    EXPECT_EQ(attrAt(33, 3), 0x80 | 0x10 | 12);
    EXPECT_EQ(con.whereX(), 42);
    EXPECT_EQ(machine->video().cursorColumn(), 41);
    EXPECT_EQ(machine->video().cursorRow(), 3);
}

TEST_F(ConsoleTest, PositionsAreRelativeToTheWindowAndOutsideIsUntouched) {
    pc::Console& con = pc::console();
    // Setting a window puts the cursor at its top left, so the text lands in cell 49, 24 without a
    // gotoXY.
    con.window(50, 25, 80, 25);
    con.textColor(15);
    con.write("ab");
    EXPECT_EQ(textAt(49, 24, 2), "ab");
    con.window(10, 5, 20, 7);
    con.textColor(0);
    // Clearing fills with the current attribute, here 0x00, which tells cleared cells from
    // untouched ones at 0x07.
    con.clearScreen();
    EXPECT_EQ(attrAt(9, 4), 0x00);
    EXPECT_EQ(attrAt(19, 6), 0x00);
    EXPECT_EQ(attrAt(8, 4), 0x07);   // left of the window
    EXPECT_EQ(attrAt(20, 6), 0x07);  // right of it
    EXPECT_EQ(attrAt(9, 7), 0x07);   // below it
    EXPECT_EQ(con.whereX(), 1);
    EXPECT_EQ(con.whereY(), 1);
}

TEST_F(ConsoleTest, WrapsAtTheRightEdgeAndScrollsOnlyTheWindow) {
    pc::Console& con = pc::console();
    con.window(1, 1, 80, 25);
    con.gotoXY(1, 24);
    con.write("outside");
    con.window(5, 2, 8, 3);  // four columns, two lines
    con.textColor(3);
    con.write("abcdefgh");  // fills both lines; the last character wraps onto a scroll
    // "abcd" went to the first line and "efgh" to the second; the wrap after "h" scrolled "abcd"
    // out.
    EXPECT_EQ(textAt(4, 1, 4), "efgh");
    EXPECT_EQ(textAt(4, 2, 4), "    ");
    // The line scrolled in takes the current colour.
    EXPECT_EQ(attrAt(4, 2), 3);
    EXPECT_EQ(con.whereX(), 1);
    EXPECT_EQ(con.whereY(), 2);
    con.write("ij");
    con.newLine();  // on the bottom line: scrolls, blank bottom line
    EXPECT_EQ(textAt(4, 1, 4), "ij  ");
    EXPECT_EQ(textAt(4, 2, 4), "    ");
    EXPECT_EQ(textAt(0, 23, 7), "outside");
    EXPECT_EQ(charAt(3, 1), ' ');  // column left of the window never moved
}

TEST_F(ConsoleTest, RightAlignsIntegersAndWritesWideOnesWhole) {
    struct Case {
        long value;
        int width;
        const char* shown;
    };
    // The width is a minimum: -7 in 4 gets two spaces, 12345 in 3 gets none and keeps all its
    // digits.
    const Case cases[] = {{9, 3, "  9"}, {254, 3, "254"}, {12345, 3, "12345"},
                          {0, 0, "0"},   {-7, 4, "  -7"}, {589824, 7, " 589824"}};
    pc::Console& con = pc::console();
    for (const Case& c : cases) {
        con.gotoXY(1, 1);
        con.write("          ");
        con.gotoXY(1, 1);
        con.writeInt(c.value, c.width);
        EXPECT_EQ(textAt(0, 0, static_cast<int>(std::strlen(c.shown))), c.shown) << c.value;
        // Shows that nothing was written past the compared characters.
        EXPECT_EQ(con.whereX(), static_cast<int>(std::strlen(c.shown)) + 1);
    }
}

TEST_F(ConsoleTest, SettingTheTextModeClearsAndResetsWindowAndColours) {
    pc::Console& con = pc::console();
    con.window(10, 10, 20, 20);
    con.textColor(14);
    con.write("x");
    con.setTextMode(3);
    EXPECT_EQ(charAt(9, 9), ' ');
    EXPECT_EQ(attrAt(9, 9), 0x07);
    EXPECT_EQ(con.textAttribute(), 0x07);
    con.gotoXY(80, 25);
    EXPECT_EQ(con.whereX(), 80);  // the window is the whole screen again
}

TEST_F(ConsoleTest, ReadKeyGivesZeroThenTheScanCodeForKeysWithoutACharacter) {
    machine->biosBufferPut({0, 59});
    machine->biosBufferPut({'a', 30});
    pc::Console& con = pc::console();
    EXPECT_TRUE(con.keyPressed());
    // A first element of 0 means no character, so two buffered keys take three reads.
    EXPECT_EQ(con.readKey(), 0);
    EXPECT_TRUE(con.keyPressed());  // the scan code is still to come
    EXPECT_EQ(con.readKey(), 59);
    EXPECT_EQ(con.readKey(), 'a');
    EXPECT_FALSE(con.keyPressed());
}

TEST_F(ConsoleTest, ReadLineEchoesAndEndsAtEnter) {
    // Backspace (8) takes back the "i", the key without a character adds nothing, and 13 ends the
    // line.
    for (const pc::Pc::BiosKey key :
         {pc::Pc::BiosKey{'h', 35}, {'i', 23}, {8, 14}, {0, 72}, {'o', 24}, {13, 28}}) {
        machine->biosBufferPut(key);
    }
    pc::Console& con = pc::console();
    con.gotoXY(5, 3);
    EXPECT_EQ(con.readLine(), "ho");
    EXPECT_EQ(textAt(4, 2, 3), "ho ");
    EXPECT_EQ(con.whereX(), 1);
    EXPECT_EQ(con.whereY(), 4);
}

}  // namespace
