// Presentation into the window surface with our own scaling: what a machine without a GPU
// does cheapest.
#include <SDL.h>

#include <vector>

#include "platform/sdl/presenter.h"
#include "platform/sdl/sharp_scaler.h"

namespace platform::sdl {

namespace {

class SurfacePresenter final : public Presenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    ~SurfacePresenter() override {
        if (staging_ != nullptr) {
            SDL_FreeSurface(staging_);
        }
    }

    bool present(const ScreenImage& image) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {
            return false;
        }
        const SDL_Rect target = letterbox(surface->w, surface->h);
        fillBorders(surface, target);
        // Draw straight into a 32-bit window surface; other depths get an intermediate.
        SDL_Surface* canvas = surface;
        SDL_Rect at = target;
        if (surface->format->BytesPerPixel != 4) {
            if (!ensureStaging(target.w, target.h)) {
                return false;
            }
            canvas = staging_;
            at = SDL_Rect{0, 0, target.w, target.h};
        }
        pack(image, canvas->format);
        if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) {
            return false;
        }
        const int pitch = canvas->pitch / 4;
        uint32_t* pixels = static_cast<uint32_t*>(canvas->pixels) + at.y * pitch + at.x;
        scaler_.scale(packed_.data(), screenWidth, screenHeight, pixels, pitch, at.w, at.h);
        if (SDL_MUSTLOCK(canvas)) {
            SDL_UnlockSurface(canvas);
        }
        if (canvas != surface) {
            SDL_Rect into = target;
            SDL_BlitSurface(canvas, nullptr, surface, &into);
        }
        return SDL_UpdateWindowSurface(window_) == 0;
    }

  private:
    void pack(const ScreenImage& image, const SDL_PixelFormat* format) {
        packed_.resize(static_cast<size_t>(screenWidth) * screenHeight);
        const uint32_t alpha = format->Amask;
        for (size_t i = 0; i < packed_.size(); i++) {
            const uint8_t* p = image.data() + i * 4;
            packed_[i] = uint32_t{p[0]} << format->Rshift | uint32_t{p[1]} << format->Gshift |
                         uint32_t{p[2]} << format->Bshift | alpha;
        }
    }

    static void fillBorders(SDL_Surface* surface, const SDL_Rect& target) {
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const SDL_Rect bars[4] = {
            {0, 0, surface->w, target.y},
            {0, target.y + target.h, surface->w, surface->h - target.y - target.h},
            {0, target.y, target.x, target.h},
            {target.x + target.w, target.y, surface->w - target.x - target.w, target.h},
        };
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) {
                SDL_FillRect(surface, &bar, black);
            }
        }
    }

    bool ensureStaging(int w, int h) {
        if (staging_ != nullptr && staging_->w == w && staging_->h == h) {
            return true;
        }
        if (staging_ != nullptr) {
            SDL_FreeSurface(staging_);
        }
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        return staging_ != nullptr;
    }

    SDL_Window* window_;
    SDL_Surface* staging_ = nullptr;
    SharpScaler scaler_;
    std::vector<uint32_t> packed_;
};

}  // namespace

std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace platform::sdl
