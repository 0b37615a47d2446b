/*
 * Checks how SDL key events become the bytes a PC keyboard would send, and which of them act on
 * the window instead. pcKeyFor maps a physical key to a make code and an extended flag; KeyRouter
 * builds on such codes, putting 0xE0 before extended keys and setting bit 7 for a release. The
 * router remembers which presses it passed on, so the order of events within a test matters: what
 * a repeat or release sends depends on the press before it.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/sdl/keymap.h"

namespace {

using platform::sdl::KeyEvent;
using platform::sdl::KeyRouter;
using platform::sdl::pcKeyFor;
using Bytes = std::vector<uint8_t>;

// Several keys share a make code and differ only in the extended flag: keypad 8 and Up are both
// 0x48, and only Up is extended. Both halves are therefore compared.
TEST(SdlKeymap, PhysicalPositionsToSetOneCodes) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t make;
        bool extended;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, false},  {SDL_SCANCODE_2, 0x03, false},
        {SDL_SCANCODE_W, 0x11, false},       {SDL_SCANCODE_A, 0x1E, false},
        {SDL_SCANCODE_D, 0x20, false},       {SDL_SCANCODE_X, 0x2D, false},
        {SDL_SCANCODE_Q, 0x10, false},       {SDL_SCANCODE_Z, 0x2C, false},
        {SDL_SCANCODE_RETURN, 0x1C, false},  {SDL_SCANCODE_LCTRL, 0x1D, false},
        {SDL_SCANCODE_LALT, 0x38, false},    {SDL_SCANCODE_F1, 0x3B, false},
        {SDL_SCANCODE_F10, 0x44, false},     {SDL_SCANCODE_F12, 0x58, false},
        {SDL_SCANCODE_KP_2, 0x50, false},    {SDL_SCANCODE_KP_8, 0x48, false},
        {SDL_SCANCODE_KP_4, 0x4B, false},    {SDL_SCANCODE_KP_6, 0x4D, false},
        {SDL_SCANCODE_RCTRL, 0x1D, true},    {SDL_SCANCODE_RALT, 0x38, true},
        {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
        {SDL_SCANCODE_UP, 0x48, true},       {SDL_SCANCODE_DOWN, 0x50, true},
        {SDL_SCANCODE_LEFT, 0x4B, true},     {SDL_SCANCODE_RIGHT, 0x4D, true},
        {SDL_SCANCODE_INSERT, 0x52, true},   {SDL_SCANCODE_DELETE, 0x53, true},
        {SDL_SCANCODE_HOME, 0x47, true},     {SDL_SCANCODE_END, 0x4F, true},
        {SDL_SCANCODE_PAGEUP, 0x49, true},   {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        const auto key = pcKeyFor(c.scancode);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->make, c.make);
        EXPECT_EQ(key->extended, c.extended);
    }
    EXPECT_FALSE(pcKeyFor(SDL_SCANCODE_UNKNOWN));
    EXPECT_FALSE(pcKeyFor(SDL_SCANCODE_PAUSE));
    // One below and one past the valid scancodes: numbers outside the range must give no key, just
    // as unmapped keys inside it do.
    EXPECT_FALSE(pcKeyFor(static_cast<SDL_Scancode>(-1)));
    EXPECT_FALSE(pcKeyFor(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)));
}

// Keyed by make code and extended flag together, so keypad 8 (0x48, false) and Up (0x48, true)
// count as different. If two keys shared both, releasing one would look to the PC like releasing
// the other.
TEST(SdlKeymap, NoTwoKeysSendTheSameCode) {
    std::map<std::pair<uint8_t, bool>, SDL_Scancode> seen;
    for (int s = 0; s < SDL_NUM_SCANCODES; s++) {
        const auto key = pcKeyFor(static_cast<SDL_Scancode>(s));
        if (!key || s == SDL_SCANCODE_NONUSHASH) {  // the ISO position of the backslash key
            continue;
        }
        // Bit 7 marks a release, so a make code that already had it could not be told from one.
        EXPECT_LT(key->make, 0x80);
        // emplace keeps the entry already there and returns it, so on a clash the message can name
        // both keys.
        const auto [at, fresh] =
            seen.emplace(std::make_pair(key->make, key->extended), static_cast<SDL_Scancode>(s));
        EXPECT_TRUE(fresh) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s)) << " and "
                           << SDL_GetScancodeName(at->second);
    }
}

class RouterTest : public ::testing::Test {
  protected:
    platform::sdl::KeyAction key(SDL_Scancode s, bool pressed, bool repeat = false,
                                 bool alt = false) {
        return router.handle(KeyEvent{s, pressed, repeat, alt});
    }
    // New for each test, but shared by all of a test's key() calls, so held keys carry over from
    // one call to the next.
    KeyRouter router;
};

TEST_F(RouterTest, PressRepeatRelease) {
    EXPECT_EQ(key(SDL_SCANCODE_UP, true).bytes, (Bytes{0xE0, 0x48}));
    EXPECT_EQ(key(SDL_SCANCODE_UP, true, true).bytes, (Bytes{0xE0, 0x48}));
    // Only the last byte takes the release bit: 0x48 | 0x80 = 0xC8, with the prefix unchanged.
    EXPECT_EQ(key(SDL_SCANCODE_UP, false).bytes, (Bytes{0xE0, 0xC8}));
    EXPECT_EQ(key(SDL_SCANCODE_RETURN, true).bytes, Bytes{0x1C});
    EXPECT_EQ(key(SDL_SCANCODE_RETURN, false).bytes, Bytes{0x9C});
    // A release whose press the PC never saw sends nothing.
    EXPECT_TRUE(key(SDL_SCANCODE_A, false).bytes.empty());
    EXPECT_TRUE(key(SDL_SCANCODE_PAUSE, true).bytes.empty());
}

TEST_F(RouterTest, AltEnterAndF11ToggleOnceAndStayFromThePc) {
    EXPECT_EQ(key(SDL_SCANCODE_LALT, true).bytes, Bytes{0x38});  // Alt itself is the PC's
    auto a = key(SDL_SCANCODE_RETURN, true, false, true);
    EXPECT_TRUE(a.toggleFullScreen);
    EXPECT_TRUE(a.bytes.empty());
    // A repeat of the Enter that toggled must not toggle back, and must not reach the PC either.
    a = key(SDL_SCANCODE_RETURN, true, true, true);
    EXPECT_FALSE(a.toggleFullScreen);
    EXPECT_TRUE(a.bytes.empty());
    // Released after Alt: still not the PC's.
    EXPECT_EQ(key(SDL_SCANCODE_LALT, false).bytes, Bytes{0xB8});
    // This release comes with alt false, so it is the swallowed press that decides, not the state
    // of Alt now.
    EXPECT_TRUE(key(SDL_SCANCODE_RETURN, false).bytes.empty());

    a = key(SDL_SCANCODE_KP_ENTER, true, false, true);
    EXPECT_TRUE(a.toggleFullScreen);
    EXPECT_TRUE(key(SDL_SCANCODE_KP_ENTER, false, false, true).bytes.empty());

    a = key(SDL_SCANCODE_F11, true);
    EXPECT_TRUE(a.toggleFullScreen);
    EXPECT_TRUE(a.bytes.empty());
    EXPECT_FALSE(key(SDL_SCANCODE_F11, true, true).toggleFullScreen);
    EXPECT_TRUE(key(SDL_SCANCODE_F11, false).bytes.empty());
}

// The reverse case: the PC saw this Enter go down, so its repeats and release must still get
// through with Alt held. Otherwise Enter would stay down for the PC.
TEST_F(RouterTest, EnterHeldBeforeAltStaysThePlayers) {
    EXPECT_EQ(key(SDL_SCANCODE_RETURN, true).bytes, Bytes{0x1C});
    const auto repeat = key(SDL_SCANCODE_RETURN, true, true, true);
    EXPECT_FALSE(repeat.toggleFullScreen);
    EXPECT_EQ(repeat.bytes, Bytes{0x1C});
    EXPECT_EQ(key(SDL_SCANCODE_RETURN, false, false, true).bytes, Bytes{0x9C});
}

TEST_F(RouterTest, FocusLossAndModifiersHeldAtStart) {
    key(SDL_SCANCODE_W, true);
    // One 0xFF stands for all held keys, in place of a separate 0x91 for W.
    EXPECT_EQ(router.focusLost(), Bytes{0xFF});
    EXPECT_TRUE(key(SDL_SCANCODE_W, false).bytes.empty());  // already up for the PC

    key(SDL_SCANCODE_LCTRL, true);
    const Bytes held = router.heldAtStart(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT));
    EXPECT_EQ(held, (Bytes{0xE0, 0x38}));  // left Ctrl was sent already
    // heldAtStart also recorded right Alt as held; without that, this release would be dropped
    // like one whose press was never sent.
    EXPECT_EQ(key(SDL_SCANCODE_RALT, false).bytes, (Bytes{0xE0, 0xB8}));
    EXPECT_TRUE(router.heldAtStart(KMOD_NONE).empty());
}

// Pause is the window's and reaches the PC as nothing; P, the volume keys, H and O act and still
// reach the PC, since a game may read them. Only the volume steps again on a repeat.
TEST(SdlKeymap, TheWindowsOwnKeys) {
    struct Case {
        SDL_Scancode key;
        Bytes bytes;
        bool pause, help, opponent;
        int volume;
    };
    // Q is the plain key for comparison: it sends its code and sets off none of the window's
    // actions.
    const Case cases[] = {
        {SDL_SCANCODE_PAUSE, {}, true, false, false, 0},
        {SDL_SCANCODE_P, {0x19}, true, false, false, 0},
        {SDL_SCANCODE_KP_PLUS, {0x4E}, false, false, false, 1},
        {SDL_SCANCODE_EQUALS, {0x0D}, false, false, false, 1},
        {SDL_SCANCODE_KP_MINUS, {0x4A}, false, false, false, -1},
        {SDL_SCANCODE_MINUS, {0x0C}, false, false, false, -1},
        {SDL_SCANCODE_H, {0x23}, false, true, false, 0},
        {SDL_SCANCODE_O, {0x18}, false, false, true, 0},
        {SDL_SCANCODE_Q, {0x10}, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        // A new router for each case, so no key held in an earlier one affects it.
        KeyRouter router;
        const platform::sdl::KeyAction first = router.handle(KeyEvent{c.key, true, false, false});
        EXPECT_EQ(first.bytes, c.bytes);
        EXPECT_EQ(first.togglePause, c.pause);
        EXPECT_EQ(first.toggleHelp, c.help);
        EXPECT_EQ(first.nextOpponent, c.opponent);
        EXPECT_EQ(first.volumeStep, c.volume);
        const platform::sdl::KeyAction repeat = router.handle(KeyEvent{c.key, true, true, false});
        EXPECT_EQ(repeat.bytes, c.bytes);
        EXPECT_FALSE(repeat.togglePause || repeat.toggleHelp || repeat.nextOpponent);
        EXPECT_EQ(repeat.volumeStep, c.volume);
        // The expected release is the press with bit 7 set in its last byte, as 0x19 becomes 0x99
        // for P. Pause has no bytes, and back() on an empty vector is undefined, hence the check.
        Bytes released = c.bytes;
        if (!released.empty()) {
            released.back() |= 0x80;
        }
        EXPECT_EQ(router.handle(KeyEvent{c.key, false, false, false}).bytes, released);
    }
}

}  // namespace
