// A request to end the program, made from a signal handler and acted on at the next pump; and the
// end where nothing can be acted on any more.
#pragma once

namespace platform::sdl {

// Async-signal-safe.
void requestTermination();
bool terminationRequested();

// What ends the program at once with the report of an unexpected stop, and `cause` (or nothing)
// on standard error: set by main(). It must not return.
using FatalEnd = void (*)(const char* cause);
void setFatalEnd(FatalEnd end);
// Runs it; without one, ends with status 1 and nothing written.
[[noreturn]] void endFatally(const char* cause = nullptr);

}  // namespace platform::sdl
