// The size the window opens at.
#pragma once

namespace platform::sdl {

struct WindowSize {
    int w, h;
    bool operator==(const WindowSize&) const = default;
};

// The smallest window the game allows.
inline constexpr WindowSize smallestWindow{320, 240};

// Whether a window of `size` with its title bar and frame fits the desktop's usable area.
bool fitsDesktop(WindowSize size, WindowSize usable);

// The largest whole multiple of 640 x 480 from 1280 x 960 up that fits `usable`: every picture
// pixel then covers whole window pixels across. 960 x 720 where none does, 640 x 480 where not even
// that fits. A size kept from the last run is taken instead when it still fits.
WindowSize firstWindowSize(WindowSize usable, WindowSize kept = {0, 0});

}  // namespace platform::sdl
