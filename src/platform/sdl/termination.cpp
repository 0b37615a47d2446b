/*
 * Process-wide state for ending the program: a flag raised by requestTermination() and polled
 * elsewhere, and the hook endFatally() runs.
 */
#include "platform/sdl/termination.h"

#include <unistd.h>

#include <csignal>

namespace platform::sdl {

namespace {

volatile std::sig_atomic_t requested = 0;
FatalEnd fatalEnd = nullptr;

}  // namespace

void requestTermination() {
    requested = 1;
}

bool terminationRequested() {
    return requested != 0;
}

void setFatalEnd(FatalEnd end) {
    fatalEnd = end;
}

void endFatally(const char* cause) {
    if (fatalEnd != nullptr) {
        fatalEnd(cause);
    }
    // Ends without running atexit handlers or static destructors.
    _exit(1);
}

}  // namespace platform::sdl
