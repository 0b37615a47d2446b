// Presentation into the window surface with our own scaling: what a machine without a GPU
// does cheapest.
#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/rect_merge.h"
#include "platform/sdl/overlay.h"
#include "platform/sdl/presenter.h"
#include "platform/sharp_scaler.h"

namespace platform::sdl {

namespace {

// Changed rows this close go out as one band: each image put costs the display server about as
// much as copying this many whole rows.
constexpr int rowsJoined = 48;

class SurfacePresenter final : public Presenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {
        SDL_AddEventWatch(&SurfacePresenter::watch, this);
    }
    ~SurfacePresenter() override {
        SDL_DelEventWatch(&SurfacePresenter::watch, this);
        if (staging_ != nullptr) {
            SDL_FreeSurface(staging_);
        }
    }

    bool present(const pc::VideoCard& video, bool blinkVisible, const Overlay& overlay) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {
            return false;
        }
        const SDL_Rect target = letterbox(surface->w, surface->h);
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
        const Drawn drawn{surface,    surface->pixels, canvas,
                          surface->w, surface->h,      surface->format->format};
        const bool all = redoAll_ || drawn != drawn_;
        const PixelFormat format{canvas->format->Rshift, canvas->format->Gshift,
                                 canvas->format->Bshift, canvas->format->Amask};
        if (!painter_ || painter_->format() != format) {
            painter_ = std::make_unique<ScreenPainter>(format);
        } else if (all) {
            painter_->invalidate();
        }
        const bool painted = painter_->paint(video, blinkVisible);
        if (!painted && !overlay_.differs(overlay)) {
            return true;  // the same picture, already on the window
        }
        const uint32_t* picture = overlay_.compose(*painter_, painted, overlay, changes_);
        redoAll_ = true;  // until this picture is on the window
        if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) {
            return false;
        }
        const int pitch = canvas->pitch / 4;
        uint32_t* pixels = static_cast<uint32_t*>(canvas->pixels) + at.y * pitch + at.x;
        scaler_.scaleChanged(picture, screenWidth, screenHeight, changes_.data(), pixels, pitch,
                             at.w, at.h, written_);
        if (SDL_MUSTLOCK(canvas)) {
            SDL_UnlockSurface(canvas);
        }
        if (canvas != surface) {
            mergeRects(written_);
            for (const TargetRect& rect : written_) {
                SDL_Rect from{rect.x, rect.y, rect.w, rect.h};
                SDL_Rect into{target.x + rect.x, target.y + rect.y, rect.w, rect.h};
                SDL_BlitSurface(canvas, &from, surface, &into);
            }
        }
        // The window surface holds the whole picture, its borders too: whole rows of it show
        // the same pixels as the changed parts alone, and cost the display server less.
        mergeIntoRows(written_, surface->w, rowsJoined);
        rects_.clear();
        for (const TargetRect& rect : written_) {
            rects_.push_back(SDL_Rect{0, target.y + rect.y, rect.w, rect.h});
        }
        bool shown;
        if (all) {
            fillBorders(surface, target);
            shown = SDL_UpdateWindowSurface(window_) == 0;
        } else {
            shown =
                rects_.empty() || SDL_UpdateWindowSurfaceRects(
                                      window_, rects_.data(), static_cast<int>(rects_.size())) == 0;
        }
        if (shown) {
            redoAll_ = false;
            drawn_ = drawn;
        }
        return shown;
    }

  private:
    // Window events after which the surface no longer holds our picture.
    static int SDLCALL watch(void* self, SDL_Event* event) {
        auto* presenter = static_cast<SurfacePresenter*>(self);
        if (event->type == SDL_WINDOWEVENT &&
            event->window.windowID == SDL_GetWindowID(presenter->window_) &&
            event->window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
            event->window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
            event->window.event != SDL_WINDOWEVENT_ENTER &&
            event->window.event != SDL_WINDOWEVENT_LEAVE &&
            event->window.event != SDL_WINDOWEVENT_MOVED) {
            presenter->redoAll_ = true;
        }
        return 1;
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
    // What the last full picture went into: a new surface or format redoes everything.
    struct Drawn {
        SDL_Surface* surface;
        void* pixels;
        SDL_Surface* canvas;
        int w, h;
        Uint32 format;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn_{};
    bool redoAll_ = true;
    SharpScaler scaler_;
    std::unique_ptr<ScreenPainter> painter_;  // the picture in the canvas's pixel format
    OverlayComposer overlay_;
    std::vector<ChangedCells> changes_;  // the painter's and the overlay's
    std::vector<TargetRect> written_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace platform::sdl
