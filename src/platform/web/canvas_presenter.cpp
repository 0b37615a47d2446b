#include "platform/web/canvas_presenter.h"

#include <algorithm>
#include <cstdint>

#include "platform/web/browser.h"

namespace platform::web {

namespace {

// Each copy to the canvas costs the page far more than its pixels: a frame's many small
// rectangles go as a few larger ones. Two merge when their union is hardly larger than both.
std::vector<TargetRect> mergeRects(const std::vector<TargetRect>& rects) {
    constexpr int64_t slack = 128 * 128;
    const auto area = [](const TargetRect& r) { return int64_t{r.w} * r.h; };
    std::vector<TargetRect> merged;
    for (TargetRect rect : rects) {
        for (size_t i = 0; i < merged.size();) {
            const TargetRect& m = merged[i];
            const int x0 = std::min(m.x, rect.x), y0 = std::min(m.y, rect.y);
            const int x1 = std::max(m.x + m.w, rect.x + rect.w);
            const int y1 = std::max(m.y + m.h, rect.y + rect.h);
            const TargetRect both{x0, y0, x1 - x0, y1 - y0};
            if (area(both) <= area(m) + area(rect) + slack) {
                rect = both;  // and look again: the larger one may now meet others
                merged.erase(merged.begin() + static_cast<ptrdiff_t>(i));
                i = 0;
            } else {
                i++;
            }
        }
        merged.push_back(rect);
    }
    return merged;
}

}  // namespace

void CanvasPresenter::present(const VideoCard& video, bool blinkVisible) {
    const int width = zw_canvas_width(), height = zw_canvas_height();
    if (width <= 0 || height <= 0) {
        return;
    }
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        target_.assign(static_cast<size_t>(width) * height, 0);
        painter_.invalidate();
    }
    if (!painter_.paint(video, blinkVisible)) {
        return;
    }
    scaler_.scaleChanged(painter_.pixels(), screenWidth, screenHeight, painter_.changes().data(),
                         target_.data(), width, width, height, written_);
    const auto* bytes = reinterpret_cast<const uint8_t*>(target_.data());
    for (const TargetRect& rect : mergeRects(written_)) {
        zw_put(bytes, width, height, rect.x, rect.y, rect.w, rect.h);
    }
}

}  // namespace platform::web
