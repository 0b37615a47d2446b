/*
 * Paints the card's picture, scales what changed into a buffer kept between calls and copies those
 * rectangles to the canvas.
 */
#include "platform/web/canvas_presenter.h"

#include <algorithm>
#include <cstdint>

#include "platform/rect_merge.h"
#include "platform/web/browser.h"

namespace platform::web {

void CanvasPresenter::present(const pc::VideoCard& video, bool blinkVisible) {
    const int width = zw_canvas_width(), height = zw_canvas_height();
    if (width <= 0 || height <= 0) {
        return;
    }
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        target_.assign(static_cast<size_t>(width) * height, 0);
        // The cleared buffer holds nothing of the earlier picture, so the painter must report
        // everything as changed.
        painter_.invalidate();
    }
    if (!painter_.paint(video, blinkVisible)) {
        return;
    }
    scaler_.scaleChanged(painter_.pixels(), screenWidth, screenHeight, painter_.changes().data(),
                         target_.data(), width, width, height, written_);
    const auto* bytes = reinterpret_cast<const uint8_t*>(target_.data());
    mergeRects(written_);  // each copy to the canvas costs the page far more than its pixels
    // The buffer holds the whole picture, so a merged rectangle may also cover pixels not written
    // this time.
    for (const TargetRect& rect : written_) {
        zw_put(bytes, width, height, rect.x, rect.y, rect.w, rect.h);
    }
}

}  // namespace platform::web
