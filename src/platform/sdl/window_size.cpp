#include "platform/sdl/window_size.h"

namespace platform::sdl {

namespace {

// What a window manager adds around the window: a title bar above, thin borders elsewhere.
constexpr int frameWidth = 16, frameHeight = 48;

}  // namespace

bool fitsDesktop(WindowSize size, WindowSize usable) {
    return size.w + frameWidth <= usable.w && size.h + frameHeight <= usable.h;
}

WindowSize firstWindowSize(WindowSize usable, WindowSize kept) {
    if (kept.w >= smallestWindow.w && kept.h >= smallestWindow.h && fitsDesktop(kept, usable)) {
        return kept;
    }
    WindowSize best{960, 720};
    for (int k = 2; k <= 16 && fitsDesktop({640 * k, 480 * k}, usable); k++) {
        best = {640 * k, 480 * k};
    }
    if (best.w == 960 && !fitsDesktop(best, usable)) {
        return {640, 480};
    }
    return best;
}

}  // namespace platform::sdl
