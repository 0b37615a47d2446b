// Physical keys (SDL scancodes) to the PC keyboard's set-1 bytes, and the window's own keys.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/pc_keys.h"

namespace platform::sdl {

// The PC key at this position of the keyboard, if the PC has one there.
std::optional<pc::PcKey> pcKeyFor(SDL_Scancode scancode);

struct KeyEvent {
    SDL_Scancode scancode;
    bool pressed;
    bool repeat;   // the desktop's key repeat while held
    bool altHeld;  // either Alt key, at the time of the event
};

struct KeyAction {
    std::vector<uint8_t> bytes;  // for the keyboard controller
    bool toggleFullScreen = false;
    bool togglePause = false;
    bool toggleHelp = false;
    bool nextOpponent = false;  // the title's chooser, if the title is shown
    int volumeStep = 0;         // +1 louder, -1 softer
};

// Turns key events into PC bytes, and the window's own keys (comfort_keys.h) into actions. F11
// and Alt+Enter belong to the window alone: Enter is a player's key, so it is held back only while
// Alt is down, and a repeat never toggles a second time. Pause belongs to the window too (the game
// has no use for it). The others reach the PC all the same: a key the game may read stays the
// game's. Only the volume keys repeat.
class KeyRouter {
  public:
    KeyAction handle(const KeyEvent& event);
    // The window lost the keyboard: the PC is told every key is up.
    std::vector<uint8_t> focusLost();
    // Modifiers already down when the window opened, as make codes for keys not yet sent.
    std::vector<uint8_t> heldAtStart(SDL_Keymod modifiers);

  private:
    std::array<bool, SDL_NUM_SCANCODES> down_{};       // make sent, break not yet
    std::array<bool, SDL_NUM_SCANCODES> swallowed_{};  // press kept from the PC
};

}  // namespace platform::sdl
