// The keys the window and the page answer themselves, beside the game's own, by HID usage (the
// place on the keyboard, as key_table.h): pause, the volume, full screen, the help and the
// title's opponent chooser. All of them but Pause and the full-screen keys still reach the PC as
// keys, so that a "press any key" prompt answers them as it always did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class Comfort : uint8_t { none, pause, louder, softer, fullScreen, help, opponent };

struct ComfortKey {
    Comfort comfort = Comfort::none;
    bool reachesPc = true;
};

// What a press of the key at `usage` asks for; `altHeld`: either Alt key is down.
//   Pause, P          pause, again to go on (Pause itself never reaches the PC)
//   keypad +, =       louder
//   keypad -, -       softer
//   F11, Alt+Enter    full screen on or off (kept from the PC)
//   H                 the help
//   O                 the opponent, on the title only
ComfortKey comfortKeyOf(int usage, bool altHeld);

// The help's lines, to be shown over the picture.
const std::vector<std::string>& helpLines();

}  // namespace platform
