// The window's focus-loss path down to the game's key table: keys held when the window loses the
// keyboard are all up for the game, their late releases send nothing, and a new press counts.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "keyboard/key_state.h"
#include "platform/sdl/keymap.h"
#include "support/keyboard_fixture.h"

namespace {

class SdlFocusLoss : public testing_support::KeyboardFixture {
  protected:
    std::vector<uint8_t> key(SDL_Scancode s, bool pressed) {
        return router.handle(platform::sdl::KeyEvent{s, pressed, false, false}).bytes;
    }
    platform::sdl::KeyRouter router;
};

TEST_F(SdlFocusLoss, HeldKeysAreLetGoAndStayLetGo) {
    const auto players = {SDL_SCANCODE_W,      SDL_SCANCODE_LCTRL, SDL_SCANCODE_UP,
                          SDL_SCANCODE_RETURN, SDL_SCANCODE_RCTRL, SDL_SCANCODE_KP_8};
    for (SDL_Scancode s : players) {
        sendKeyBytes(key(s, true));
    }
    key(SDL_SCANCODE_F11, true);  // the window's own key, held too
    ASSERT_EQ(heldCount(), 4);    // W; both Ctrl keys are 29; Up and keypad 8 are 72; Enter
    sendKeyBytes(router.focusLost());
    EXPECT_EQ(heldCount(), 0);
    for (SDL_Scancode s : players) {
        EXPECT_TRUE(key(s, false).empty()) << SDL_GetScancodeName(s);
    }
    EXPECT_TRUE(key(SDL_SCANCODE_F11, false).empty());
    sendKeyBytes(key(SDL_SCANCODE_W, true));
    EXPECT_EQ(keyboard::keyDown[0x11], 1);
    EXPECT_EQ(heldCount(), 1);
}

}  // namespace
