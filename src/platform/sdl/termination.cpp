#include "platform/sdl/termination.h"

#include <csignal>

namespace platform::sdl {

namespace {

volatile std::sig_atomic_t requested = 0;

}  // namespace

void requestTermination() {
    requested = 1;
}

bool terminationRequested() {
    return requested != 0;
}

}  // namespace platform::sdl
