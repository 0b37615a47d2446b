// The renderer's picture on the page's canvas: scaled sharp at 4:3 by the window's scaler, to
// the canvas's device pixels, and only the parts that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/video_card.h"
#include "platform/renderer.h"
#include "platform/sharp_scaler.h"

namespace platform::web {

class CanvasPresenter {
  public:
    CanvasPresenter() : painter_(rgbaBytes) {}

    void present(const pc::VideoCard& video, bool blinkVisible);
    // The canvas lost its pixels: the next present draws everything.
    void invalidate() { painter_.invalidate(); }
    // The last picture presented, 640 x 400 RGBA, before scaling.
    const uint32_t* picture() const { return painter_.pixels(); }

  private:
    ScreenPainter painter_;
    SharpScaler scaler_;
    std::vector<uint32_t> target_;
    int width_ = 0, height_ = 0;
    std::vector<TargetRect> written_;
};

}  // namespace platform::web
