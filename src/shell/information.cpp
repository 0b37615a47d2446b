/*
 * Draws the two-page information screen by placing text in changing console windows. The first
 * page fills the screen down to the footer and shows the beginning of the offers; after a key, the
 * second page scrolls that upwards and appends the rest. The second page clears nothing and
 * repeats nothing, so its window positions depend on exactly where the first page left its lines.
 * Rows and line ends in the two drawing functions must therefore be changed together.
 */
#include <array>
#include <string_view>

#include "pc/console.h"
#include "runtime/text_window.h"
#include "shell/help_screens.h"
#include "shell/program_flow.h"
#include "shell/screen_text.h"
#include "shell/system_date.h"

namespace shell {

namespace {

constexpr uint8_t lightGreen = 10, lightCyan = 11, yellow = 14, white = 15;

// Line 3 begins with this sentence: exactly 41 columns.
constexpr std::string_view howItWasMade = "This game is free software, built in C++.";
// The rest of the line is appended straight after the sentence and takes 35 columns: 41 + 35 = 76,
// which still fits in 80.
static_assert(howItWasMade.size() == 41);

constexpr std::array<std::string_view, 4> distributionNote = {
    "ZIRKOVAD is free software.  Copy it, give it away and share it with your",
    "friends as you like; build it from its source code and change it under the",
    "terms that come with that source.  It is given as it is, without warranty",
    "of any kind.  Enjoy it, and pass it on.",
};

constexpr std::string_view contactName = "ZIRKOVAD developers";
using AddressLines = std::array<std::string_view, 2>;
constexpr AddressLines addressA = {"README of the source tree", "and the project's issue list"};
constexpr AddressLines addressB = {"see the source archive's", "README for where to write"};

// False from January 1988 to May 1991 and true before and after: May 1991 selects addressB, June
// 1991 addressA.
bool addressVariantA(CalendarMonth date) {
    return date.year < 1988 || (date.year == 1991 && date.month >= 6) || date.year > 1991;
}

constexpr std::string_view offersHeading = "Ways to get ZIRKOVAD:";

// Title and price lines fit in 14 columns, description lines in 63.
constexpr std::array<std::string_view, 3> offer1Title = {"Source code", "of ZIRKOVAD,",
                                                         "with notes"};
constexpr std::string_view offer1Price = "free";
constexpr std::array<std::string_view, 5> offer1Description = {
    "The complete source of the game: its code, tests, manual page",
    "and the notes on the rules that look odd but are meant.  It",
    "builds with any C++20 compiler; the README in the source tree",
    "lists what else is needed.  Copy it for your friends: every",
    "copy is as good as the first.",
};
constexpr std::array<std::string_view, 2> offer2Title = {"Your own", "build"};
constexpr std::string_view offer2Price = "free";
// Six lines leave the cursor on the last row of their seven-row window; the line end of a seventh
// would scroll the first one away.
constexpr std::array<std::string_view, 6> offer2Description = {
    "Build ZIRKOVAD on your own computer from that source: it opens",
    "a window of its own, plays its sounds through your sound card",
    "and reads both players from one keyboard.  Found a fault, or",
    "have an idea?  Tell the developers on the issue tracker named",
    "in the README; changes to the source are welcome there too.",
    "Nothing to pay, nothing to register.",
};

pc::Console& con() {
    return pc::console();
}

void textArea() {
    con().window(1, 1, 80, 23);
}

// From the bottom line of the text area: one line end scrolls everything up one line.
void scrollTextArea() {
    textArea();
    con().gotoXY(78, 23);
    con().newLine();
}

void drawFirstPage() {
    textArea();
    writeTextAt(34, 1, lightGreen, "INFORMATION");
    con().newLine();
    con().textColor(yellow);
    con().newLine();
    // Written without a line end, because the next call continues on the same line.
    con().write(howItWasMade);
    writeScreenLine(yellow, "  The program uses the undocumented");
    writeScreenLine(
        yellow, "low-res graphics mode (160x100 in 16 colors).  When running with a VGA or MCGA");
    writeScreenLine(
        yellow, "graphics adaptor, ZIRKOVAD will modify the palette for nicer colors.  ZIRKOVAD");
    writeScreenLine(
        yellow, "is designed to run on a computer with at least the speed of a 6MHz IBM PC-AT.");
    writeScreenLine(yellow,
                    "The program adjusts for CPU speed on faster machines but cannot run at full");
    writeScreenLine(yellow,
                    "speed on slower ones.  The time needed to \"create the world\" can be rather");
    writeScreenLine(yellow, "long on a 4.77 MHz PC.");
    con().newLine();
    for (std::string_view line : distributionNote) {
        writeScreenLine(yellow, line);
    }

    const AddressLines& address = addressVariantA(systemDate()) ? addressA : addressB;
    // A window of its own indents the address: each line end returns to column 27 instead of
    // column 1.
    con().window(27, 16, 56, 25);
    writeScreenLine(lightCyan, contactName);
    writeScreenLine(lightCyan, address[0]);
    writeScreenLine(lightCyan, address[1]);

    con().window(1, 1, 80, 25);
    con().gotoXY(1, 20);
    writeScreenLine(yellow, offersHeading);
    con().newLine();
    writeScreenLine(white, offer1Title[0]);
    writeScreenLine(white, offer1Title[1]);
    con().window(16, 22, 80, 25);
    writeScreenLine(yellow, offer1Description[0]);
    con().write(offer1Description[1]);

    drawFooterRule();
    // The position counts within the window set above: 16 + 38 - 1 = 53 and 22 + 4 - 1 = 25.
    writeTextAt(38, 4, white, "Press any key to continue.");  // column 53 of line 25
    runtime::parkCursor();
}

// Any key turns the page; a key without a character sends a second code, which goes too.
void waitForPageKey() {
    if (con().readKey() == 0) {
        con().readKey();
    }
}

// The rest of the offers block, added at the bottom of the text area as it scrolls up.
void drawSecondPage() {
    scrollTextArea();
    writeScreenLine(white, offer1Title[2]);
    writeScreenLine(lightGreen, offer1Price);
    con().newLine();
    con().newLine();
    con().window(16, 19, 80, 23);
    writeScreenLine(yellow, offer1Description[2]);
    writeScreenLine(yellow, offer1Description[3]);
    con().write(offer1Description[4]);

    con().textColor(white);
    scrollTextArea();
    writeScreenLine(white, offer2Title[0]);
    writeScreenLine(white, offer2Title[1]);
    con().textColor(lightGreen);
    con().write(offer2Price);
    for (int i = 0; i < 4; i++) {
        con().newLine();
    }
    con().window(16, 17, 80, 23);
    for (std::string_view line : offer2Description) {
        writeScreenLine(yellow, line);
    }
    textArea();
    // The ESC prompt also starts at column 53 and is one character longer than the page prompt, so
    // it covers that completely.
    drawMenuFooter();
}

}  // namespace

void showInformation() {
    drawFirstPage();
    waitForPageKey();
    drawSecondPage();
}

}  // namespace shell
