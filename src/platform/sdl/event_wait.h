// Sleeping on the window system's connection itself. SDL's own timed wait reads the connection
// a dozen times per call, which an idle menu waking every few milliseconds would pay for.
#pragma once

#include <SDL_video.h>
#include <poll.h>

#include <vector>

namespace platform::sdl {

class EventWait {
  public:
    // Finds the connection of `window` (X11 only; elsewhere the wait is not available).
    explicit EventWait(SDL_Window* window);
    bool available() const { return fd_ >= 0; }
    // Sleeps until the connection has data or `timeoutMs` pass (or a signal arrives). False when
    // nothing came: then no event can be waiting, as long as SDL's queue was empty before.
    bool wait(int timeoutMs) const;
    // The same, also waking when one of `others` (the pads' devices) has data; their `revents`
    // say which.
    bool wait(int timeoutMs, std::vector<pollfd>& others) const;

  private:
    int fd_ = -1;
};

}  // namespace platform::sdl
