// The game's window: 4:3, resizable, full screen on request.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/window_size.h"

namespace platform::sdl {

// No window could be opened (no display, no video driver).
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Window {
  public:
    // At `kept` (the last run's size) when it still fits the desktop, else at the size that
    // suits it; full screen at once when `fullScreen`. Throws WindowError.
    explicit Window(WindowSize kept = {0, 0}, bool fullScreen = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool present(const pc::VideoCard& video, bool blinkVisible, const Overlay& overlay) {
        return presenter_->present(video, blinkVisible, overlay);
    }
    // Where full screen cannot be had (no window manager to grant it) the window stays as it is:
    // SDL would otherwise take it for full screen and draw for a size the window does not have.
    void toggleFullScreen();
    bool fullScreen() const;
    // The size the window has, or had before it went full screen.
    WindowSize windowedSize() const;
    bool hasFocus() const;
    // A square RGBA picture (bytes R, G, B, A) for the title bar and the task switcher.
    void setIcon(const std::vector<uint8_t>& rgba, int size);
    SDL_Window* handle() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    WindowSize windowed_{0, 0};  // before full screen
    std::unique_ptr<Presenter> presenter_;
};

}  // namespace platform::sdl
