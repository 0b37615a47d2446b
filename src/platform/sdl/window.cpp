#include "platform/sdl/window.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace platform::sdl {

namespace {

// The largest whole multiple of 320 x 240 that leaves some of the desktop around it.
void initialSize(int& width, int& height) {
    width = 640;
    height = 480;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return;
    }
    for (int k = 2; k <= 8; k++) {
        if (320 * k > usable.w * 9 / 10 || 240 * k > usable.h * 9 / 10) {
            break;
        }
        width = 320 * k;
        height = 240 * k;
    }
}

// SDL falls back to video drivers that show nothing; without a display we say so instead of
// running in an invisible window. A driver the user names is taken as it is.
void initVideo() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw WindowError(SDL_GetError());
        }
        return;
    }
    // Without these the Wayland library cannot connect, and says so on standard error.
    const bool wayland =
        SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string firstError;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        const char* name = SDL_GetVideoDriver(i);
        if (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
            std::strcmp(name, "evdev") == 0 || (!wayland && std::strcmp(name, "wayland") == 0)) {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return;
        }
        if (firstError.empty()) {
            firstError = SDL_GetError();
        }
    }
    throw WindowError(firstError.empty() ? "no video driver" : firstError);
}

}  // namespace

Window::Window() {
    initVideo();
    int width = 0, height = 0;
    initialSize(width, height);
    window_ = SDL_CreateWindow("ZIRKOVAD", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        const WindowError error(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw error;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    presenter_ = makeGpuPresenter(window_);
    if (!presenter_) {
        presenter_ = makeSurfacePresenter(window_);
    }
}

Window::~Window() {
    presenter_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::setIcon(const std::vector<uint8_t>& rgba, int size) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
        SDL_FreeSurface(icon);
    }
}

bool Window::hasFocus() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace platform::sdl
