// Few rectangles for the window system: every request to show a rectangle costs the display
// server far more than the pixels in it, so the changed areas of a picture go out as a handful.
#pragma once

#include <vector>

#include "platform/sharp_scaler.h"

namespace platform {

// At most this many rectangles come out of mergeRects.
inline constexpr int mergedRectsMost = 8;

// Replaces `rects` by at most mergedRectsMost rectangles that cover every pixel they covered,
// joining first the ones whose bounding box adds the least area besides their own.
void mergeRects(std::vector<TargetRect>& rects);

// Replaces `rects` by whole rows, `width` pixels wide from x = 0, that cover every pixel they
// covered: an X server copies a full-width part of an image with one memory move per row, and
// a narrower one through a far slower general copy. Bands less than `joinRows` apart become one.
void mergeIntoRows(std::vector<TargetRect>& rects, int width, int joinRows);

}  // namespace platform
