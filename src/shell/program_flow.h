// The program's outermost flow: start-up, the menu loop, the quit, and the small console
// operations all text screens use.
#pragma once

#include <cstdint>

namespace shell {

// Runs start-up and the menu loop until F10; ends by throwing ProgramEnd (see program.h).
[[noreturn]] void runProgram(uint64_t seed);

void clearWindow();
void parkCursor();
void beginNewWorld();
void clearMenuArea();

}  // namespace shell
