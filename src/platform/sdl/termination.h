// A request to end the program, made from a signal handler and acted on at the next pump.
#pragma once

namespace platform::sdl {

// Async-signal-safe.
void requestTermination();
bool terminationRequested();

}  // namespace platform::sdl
