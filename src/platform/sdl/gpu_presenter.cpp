// Presentation through SDL's renderer, where it runs on a real GPU.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/sdl/overlay.h"
#include "platform/sdl/presenter.h"
#include "platform/sharp_scaler.h"

namespace platform::sdl {

namespace {

// OpenGL implementations that draw on the processor.
bool softwareOpenGl() {
    using GetString = const unsigned char*(APIENTRY*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) {
        return true;  // cannot tell: take the path that is cheap either way
    }
    const char* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
    if (name == nullptr) {
        return true;
    }
    for (const char* software : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer", "swrast"}) {
        if (std::strstr(name, software) != nullptr) {
            return true;
        }
    }
    return false;
}

// Whether the machine has a graphics device that OpenGL could run on. Asking SDL for a renderer
// where there is none loads the software OpenGL driver only to throw it away, which costs tens of
// megabytes and a good part of the start-up time.
bool gpuDeviceLikely() {
#if defined(__linux__)
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0) {
        return false;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) {
            return true;
        }
    }
    return std::filesystem::exists("/dev/nvidia0", error);
#else
    return true;
#endif
}

class GpuPresenter final : public Presenter {
  public:
    GpuPresenter(SDL_Renderer* renderer, SDL_Texture* source)
        : renderer_(renderer), source_(source) {}
    ~GpuPresenter() override {
        if (enlarged_ != nullptr) {
            SDL_DestroyTexture(enlarged_);
        }
        SDL_DestroyTexture(source_);
        SDL_DestroyRenderer(renderer_);
    }

    bool present(const pc::VideoCard& video, bool blinkVisible, const Overlay& overlay) override {
        int width = 0, height = 0;
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
            return false;
        }
        const SDL_Rect target = letterbox(width, height);
        const int factor = sharpFactor(screenWidth, screenHeight, target.w, target.h);
        if (!ensureEnlarged(factor)) {
            return false;
        }
        // Uploaded whole even when unchanged: we are asked again after a reset lost the textures.
        const bool painted = painter_.paint(video, blinkVisible);
        const uint32_t* picture = overlay_.compose(painter_, painted, overlay, changes_);
        SDL_UpdateTexture(source_, nullptr, picture, screenWidth * 4);
        SDL_SetRenderTarget(renderer_, enlarged_);
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);  // nearest: whole pixels
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, enlarged_, nullptr, &target);  // linear: the last fraction
        SDL_RenderPresent(renderer_);
        return true;
    }

  private:
    bool ensureEnlarged(int factor) {
        if (enlarged_ != nullptr && factor == factor_) {
            return true;
        }
        if (enlarged_ != nullptr) {
            SDL_DestroyTexture(enlarged_);
        }
        enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                      screenWidth * factor, screenHeight * factor);
        if (enlarged_ == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
        factor_ = factor;
        return true;
    }

    SDL_Renderer* renderer_;
    SDL_Texture* source_;
    SDL_Texture* enlarged_ = nullptr;
    int factor_ = 0;
    ScreenPainter painter_{rgbaBytes};
    OverlayComposer overlay_;
    std::vector<ChangedCells> changes_;  // not needed: the whole picture goes up
};

}  // namespace

std::unique_ptr<Presenter> makeGpuPresenter(SDL_Window* window) {
    if (!gpuDeviceLikely() && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) {
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) {
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                          std::strcmp(info.name, "software") == 0 ||
                          (std::strncmp(info.name, "opengl", 6) == 0 && softwareOpenGl());
    SDL_Texture* source =
        software || !SDL_RenderTargetSupported(renderer)
            ? nullptr
            : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                screenWidth, screenHeight);
    if (source == nullptr) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    return std::make_unique<GpuPresenter>(renderer, source);
}

}  // namespace platform::sdl
