/*
 * Opens the SDL window, picks who draws into it, and tears both down again. The constructor fixes
 * the order: video driver first, then the size, the window, the X11 handlers, full screen and last
 * the presenter. Failures up to the window's creation come out as WindowError. Later calls read
 * the mode from SDL's own window flags, so only the size before full screen is remembered here.
 */
#include "platform/sdl/window.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/sdl/x11_display.h"

namespace platform::sdl {

namespace {

WindowSize usableArea() {
    SDL_Rect usable{};
    // On failure the empty area fits no window, so firstWindowSize() falls through to 640 x 480.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return {0, 0};
    }
    return {usable.w, usable.h};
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
        // SDL reads the hint during initialisation, so it has to be set before each attempt.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return;
        }
        // If every driver fails, the error of the first one tried is reported, not that of the
        // last.
        if (firstError.empty()) {
            firstError = SDL_GetError();
        }
    }
    throw WindowError(firstError.empty() ? "no video driver" : firstError);
}

}  // namespace

Window::Window(WindowSize kept, bool fullScreen) {
    initVideo();
    // usableArea() asks SDL about a display, which needs the video subsystem already running.
    const WindowSize size = firstWindowSize(usableArea(), kept);
    window_ = SDL_CreateWindow("ZIRKOVAD", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        // Copies the message before the shutdown can change it. The destructor does not run when a
        // constructor throws, so the subsystem is released here.
        const WindowError error(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw error;
    }
    watchX11Connection(window_);
    SDL_SetWindowMinimumSize(window_, smallestWindow.w, smallestWindow.h);
    if (fullScreen) {
        toggleFullScreen();
    }
    presenter_ = makeGpuPresenter(window_);
    if (!presenter_) {
        presenter_ = makeSurfacePresenter(window_);
    }
}

Window::~Window() {
    // The presenter was made for this window, so it goes while the window still exists.
    presenter_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool Window::fullScreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for the mode
    // toggleFullScreen() sets.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

WindowSize Window::windowedSize() const {
    if (fullScreen()) {
        return windowed_;
    }
    WindowSize size{0, 0};
    SDL_GetWindowSize(window_, &size.w, &size.h);
    return size;
}

void Window::toggleFullScreen() {
    if (fullScreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        return;
    }
    if (x11FullScreenUnavailable(window_)) {
        return;
    }
    // Has to come before the switch: once the window is full screen, windowedSize() just returns
    // windowed_.
    windowed_ = windowedSize();
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_SetWindowFullscreen(window_, 0);
    }
}

void Window::setIcon(const std::vector<uint8_t>& rgba, int size) {
    // The surface borrows the vector's pixels, so `rgba` must hold size * size * 4 bytes; at size
    // 64 a row takes 256.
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
