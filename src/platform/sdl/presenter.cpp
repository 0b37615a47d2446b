#include "platform/sdl/presenter.h"

#include <algorithm>

namespace platform::sdl {

SDL_Rect letterbox(int width, int height) {
    if (width <= 0 || height <= 0) {
        return SDL_Rect{0, 0, 0, 0};  // nothing to draw into (a minimised window, say)
    }
    int w = width, h = width * 3 / 4;
    if (h > height) {
        h = height;
        w = height * 4 / 3;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace platform::sdl
