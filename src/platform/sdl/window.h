// The game's window: 4:3, resizable, full screen on request.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/presenter.h"

namespace platform::sdl {

// No window could be opened (no display, no video driver).
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Window {
  public:
    Window();  // throws WindowError
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool present(const VideoCard& video, bool blinkVisible) {
        return presenter_->present(video, blinkVisible);
    }
    void toggleFullScreen();
    bool hasFocus() const;
    // A square RGBA picture (bytes R, G, B, A) for the title bar and the task switcher.
    void setIcon(const std::vector<uint8_t>& rgba, int size);
    SDL_Window* handle() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
};

}  // namespace platform::sdl
