// What only the X connection itself can tell: whether a window manager could make the window
// full screen, and the connection's end.
#pragma once

#include <SDL_video.h>

namespace platform::sdl {

// On X11 (elsewhere nothing): Xlib's own handlers of a lost connection and of a protocol error
// (the window destroyed by another client) write their own line and exit. Ours end the program
// as any fatal end does, through endFatally().
void watchX11Connection(SDL_Window* window);

// True on X11 when no window manager is running that can make a window full screen: nobody
// would grant the request, and SDL would take the window for full screen all the same.
bool x11FullScreenUnavailable(SDL_Window* window);

}  // namespace platform::sdl
