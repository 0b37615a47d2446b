// Against the computer: which of the person's keys reach the game in a match and as what, and the
// title's chooser with its settings form.
#include "platform/person_keys.h"

#include <gtest/gtest.h>

#include "keyboard/pad_layout.h"
#include "platform/opponent_choice.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t w = 0x11, a = 0x1E, s = 0x1F, d = 0x20, x = 0x2D, ctrl = 0x1D, enter = 0x1C;
constexpr uint8_t up = 0x48, down = 0x50, left = 0x4B, right = 0x4D, esc = 0x01, f1 = 0x3B;
constexpr uint8_t e0 = 0xE0, released = 0x80;

TEST(PersonKeys, InAMatchEitherKeySetSteersThePersonsTankAndNeverTheComputers) {
    struct Case {
        int computer;
        Bytes in, out;
    };
    const Case cases[] = {
        // The computer plays Green: the cursor keys, the keypad and both Enter keys are Blue's.
        {2, {e0, left}, {a}},
        {2, {left}, {a}},  // keypad 4
        {2, {e0, up, e0, right, e0, down}, {w, d, x}},
        {2, {enter, e0, enter}, {ctrl, ctrl}},
        {2, {a, e0, ctrl, s}, {a, ctrl, s}},  // Blue's own stay as they are
        {2, {esc, f1, 0x2E}, {esc, f1, 0x2E}},
        // The computer plays Blue: W A S D X and both Ctrl keys are Green's.
        {1, {w, a, d}, {e0, up, e0, left, e0, right}},
        {1, {s, x}, {e0, down, e0, down}},
        {1, {ctrl, e0, ctrl}, {enter, enter}},
        {1, {e0, left, enter}, {e0, left, enter}},
        // The computer plays both: no player's key reaches the game.
        {3, {w, e0, left, enter, esc}, {esc}},
        // No computer: everything as it came.
        {0, {w, e0, left, enter}, {w, e0, left, enter}},
    };
    for (const Case& c : cases) {
        PersonKeys inMatch(keyboard::padLayout()), inMenu(keyboard::padLayout());
        inMatch.setComputerSeats(c.computer);
        inMenu.setComputerSeats(c.computer);
        EXPECT_EQ(inMatch.filter(c.in, PadMode::play), c.out) << "computer " << c.computer;
        EXPECT_EQ(inMenu.filter(c.in, PadMode::menu), c.in) << "menu, computer " << c.computer;
    }
}

TEST(PersonKeys, AKeyIsLetGoAsItWasPressedAndTwoKeysHoldOne) {
    PersonKeys keys(keyboard::padLayout());
    keys.setComputerSeats(2);
    // A and Left both hold Blue's left: it stays held until both are up.
    EXPECT_EQ(keys.filter({a}, PadMode::play), Bytes{a});
    EXPECT_EQ(keys.filter({e0, left}, PadMode::play), Bytes{a});
    EXPECT_EQ(keys.filter({e0, left}, PadMode::play), Bytes{a});  // the desktop's repeat
    EXPECT_EQ(keys.filter({e0, left | released}, PadMode::play), Bytes{});
    EXPECT_EQ(keys.filter({a | released}, PadMode::play), Bytes{a | released});
    // Enter held as the match ends is let go as Ctrl, which the BIOS's shift flags follow.
    EXPECT_EQ(keys.filter({enter}, PadMode::play), Bytes{ctrl});
    EXPECT_EQ(keys.filter({enter | released}, PadMode::menu), Bytes{ctrl | released});
    // Pressed in the menu, let go in a match: the computer's key stays as the computer holds it.
    EXPECT_EQ(keys.filter({e0, up}, PadMode::menu), (Bytes{e0, up}));
    EXPECT_EQ(keys.filter({e0, up | released}, PadMode::play), Bytes{w | released});
    // Its repeat in the menu after a match: the key it stood for is let go, the key types.
    EXPECT_EQ(keys.filter({e0, right}, PadMode::play), Bytes{d});
    EXPECT_EQ(keys.filter({e0, right}, PadMode::menu), (Bytes{d | released, e0, right}));
    EXPECT_EQ(keys.filter({e0, right | released}, PadMode::menu), (Bytes{e0, right | released}));
    // Every key up forgets what was held.
    EXPECT_EQ(keys.filter({enter}, PadMode::play), Bytes{ctrl});
    EXPECT_EQ(keys.filter({pc::allKeysUp}, PadMode::play), Bytes{pc::allKeysUp});
    EXPECT_EQ(keys.filter({enter | released}, PadMode::play), Bytes{ctrl | released});
}

TEST(OpponentChoice, OStepsThroughEveryOpponentAndTheSettingsKeepEach) {
    OpponentChoice choice;
    std::vector<std::string> seen;
    for (int i = 0; i < 7; i++) {
        seen.push_back(opponentSetting(choice));
        EXPECT_EQ(opponentFromSetting(opponentSetting(choice)), choice);
        EXPECT_EQ(opponentMatchNotice(choice).empty(), !choice.computer());
        choice = nextOpponent(choice);
    }
    EXPECT_EQ(choice, OpponentChoice{});
    EXPECT_EQ(seen, (std::vector<std::string>{"player", "green easy", "green normal", "green hard",
                                              "blue easy", "blue normal", "blue hard"}));
    EXPECT_EQ(opponentTitleNotice({1, OpponentLevel::hard}),
              "Opponent: the computer plays Blue, hard (O to change, H for help)");
    for (const char* bad : {"", "green", "red easy", "green  easy", "blue Hard", "player 2"}) {
        EXPECT_FALSE(opponentFromSetting(bad)) << bad;
    }
}

}  // namespace
}  // namespace platform
