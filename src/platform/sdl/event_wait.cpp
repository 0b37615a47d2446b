/*
 * Sleeps in poll() on the X11 connection's descriptor, alone or together with descriptors the
 * caller lends for one call.
 */
#include "platform/sdl/event_wait.h"

#include <SDL_syswm.h>

namespace platform::sdl {

EventWait::EventWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version to learn the struct's layout, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        fd_ = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

bool EventWait::wait(int timeoutMs) const {
    pollfd connection{fd_, POLLIN, 0};
    return poll(&connection, 1, timeoutMs) != 0;  // an error (a signal) counts as "look"
}

bool EventWait::wait(int timeoutMs, std::vector<pollfd>& others) const {
    if (others.empty()) {
        return wait(timeoutMs);
    }
    // Popped again after the poll, so the caller finds only its own entries.
    others.push_back({fd_, POLLIN, 0});
    const int ready = poll(others.data(), others.size(), timeoutMs);
    others.pop_back();
    return ready != 0;
}

}  // namespace platform::sdl
