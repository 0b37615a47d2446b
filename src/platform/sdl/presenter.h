// Puts the 640 x 400 picture on the window at 4:3, sharp: a whole-number nearest-neighbour
// enlargement, then a linear scale into the window's 4:3 rectangle, black around it.
#pragma once

#include <SDL_rect.h>
#include <SDL_video.h>

#include <memory>
#include <string>

#include "platform/renderer.h"
#include "platform/sdl/overlay.h"

namespace platform::sdl {

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Shows what the video card shows, with `overlay` over it (none when empty); `blinkVisible`
    // is the blink phase. False when the picture could not be shown (it is shown again at the
    // next change).
    virtual bool present(const pc::VideoCard& video, bool blinkVisible, const Overlay& overlay) = 0;
};

// The largest 4:3 rectangle centred in a drawable of `width` x `height` pixels.
SDL_Rect letterbox(int width, int height);

// Through the GPU: null when there is none (no renderer, or OpenGL that rasterises in software,
// which costs far more than drawing into the window surface ourselves).
std::unique_ptr<Presenter> makeGpuPresenter(SDL_Window* window);
// Scales in our own code into the window surface.
std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window);

}  // namespace platform::sdl
