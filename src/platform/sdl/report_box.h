// The exit report in a message box, for a player who started the game from the desktop menu,
// where nobody reads standard output.
#pragma once

#include <string>

namespace platform::sdl {

// The variable the desktop entry sets: Exec=env ZIRKOVAD_DESKTOP=1 zirkovad
inline constexpr const char* desktopVariable = "ZIRKOVAD_DESKTOP";

// Whether the report is also shown in a box: when there is one (the reason is not 0), the game
// was started from the desktop (the variable is set, and not to "0") and standard output is not a
// terminal after all. Scripts and test runs, which redirect standard output too, never get a box
// that nobody is there to dismiss.
bool reportBoxWanted(bool haveReport, bool stdoutIsTerminal, const char* desktopValue);

// Shows `text` in a box titled "ZIRKOVAD" and returns once it is dismissed (at once when no box
// can be shown, saying why on standard error). Needs no window of the game's.
void showReportBox(const std::string& text);

}  // namespace platform::sdl
