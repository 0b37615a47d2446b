/*
 * Turns the window's key events into PC keyboard bytes and into actions for the window. KeyRouter
 * keeps two flags per scancode, so a release is judged by what became of its press, not by whether
 * Alt is still down. Its handle() picks out the window's keys first, then looks up the PC key and
 * sends its bytes. The other two methods set the flags when the window loses the keyboard or opens
 * with modifiers held.
 */
#include "platform/sdl/keymap.h"

#include "platform/comfort_keys.h"
#include "platform/key_table.h"

namespace platform::sdl {

namespace {

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::optional<pc::PcKey> pcKeyFor(SDL_Scancode scancode) {
    return pcKeyForHidUsage(scancode);  // SDL's scancodes are the keys' HID usages
}

KeyAction KeyRouter::handle(const KeyEvent& event) {
    KeyAction action;
    const SDL_Scancode s = event.scancode;
    // Both flag arrays have SDL_NUM_SCANCODES entries, so a scancode outside that range must not
    // get as far as an index.
    if (s < 0 || s >= SDL_NUM_SCANCODES) {
        return action;
    }
    if (event.pressed) {
        // SDL's scancodes are the keys' HID usages.
        const Comfort comfort = comfortKeyOf(s, event.altHeld).comfort;
        action.togglePause = comfort == Comfort::pause && !event.repeat;
        action.toggleHelp = comfort == Comfort::help && !event.repeat;
        action.nextOpponent = comfort == Comfort::opponent && !event.repeat;
        action.volumeStep = comfort == Comfort::louder ? 1 : comfort == Comfort::softer ? -1 : 0;
        if (comfort == Comfort::fullScreen) {
            action.toggleFullScreen = !event.repeat;
            // A repeat of an Enter already held by the PC stays the PC's.
            if (!(event.repeat && down_[s])) {
                swallowed_[s] = true;
                return action;
            }
        }
    } else if (swallowed_[s]) {
        swallowed_[s] = false;
        return action;
    }
    const std::optional<pc::PcKey> key = pcKeyFor(s);
    if (!key) {
        return action;
    }
    if (event.pressed) {
        down_[s] = true;
        action.bytes = pc::makeBytes(*key);  // a repeat sends the make code again, as a PC does
    } else if (down_[s]) {
        // A release that comes after focusLost() finds the flag clear and sends nothing: the PC
        // already has that key up.
        down_[s] = false;
        action.bytes = pc::breakBytes(*key);
    }
    return action;
}

std::vector<uint8_t> KeyRouter::focusLost() {
    down_.fill(false);
    swallowed_.fill(false);
    return {pc::allKeysUp};
}

std::vector<uint8_t> KeyRouter::heldAtStart(SDL_Keymod modifiers) {
    const std::pair<SDL_Keymod, SDL_Scancode> held[] = {
        {KMOD_LCTRL, SDL_SCANCODE_LCTRL},
        {KMOD_RCTRL, SDL_SCANCODE_RCTRL},
        {KMOD_LALT, SDL_SCANCODE_LALT},
        {KMOD_RALT, SDL_SCANCODE_RALT},
    };
    std::vector<uint8_t> bytes;
    for (const auto& [mod, scancode] : held) {
        // A key already marked down is skipped, so its make code is not sent a second time.
        if ((modifiers & mod) != 0 && !down_[scancode]) {
            down_[scancode] = true;
            append(bytes, pc::makeBytes(*pcKeyFor(scancode)));
        }
    }
    return bytes;
}

}  // namespace platform::sdl
