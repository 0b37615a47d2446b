// Sharp scaling without a GPU: the same picture as scaling up by a whole number with
// nearest-neighbour and then linearly to the target size, computed in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/renderer.h"
#include "platform/sharp_blend.h"

namespace platform {

// The whole-number factor of the first step: the smallest that reaches the target, so the linear
// step only ever shrinks a little and blends no more than the edges between source pixels.
int sharpFactor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

struct TargetRect {
    int x, y, w, h;
};

class SharpScaler {
  public:
    // Source and target pixels are 32-bit values of four 8-bit channels in any order.
    void scale(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
               int targetPitchPixels, int targetWidth, int targetHeight);

    // Redoes only the target pixels that read a changed source cell (`changes`: one per source
    // line, in cells of cellWidth pixels): the rest of the target is taken to hold the last
    // picture at these sizes. After a change of sizes it redoes everything. `written` gets the
    // target rectangles redone.
    void scaleChanged(const uint32_t* source, int sourceWidth, int sourceHeight,
                      const ChangedCells* changes, uint32_t* target, int targetPitchPixels,
                      int targetWidth, int targetHeight, std::vector<TargetRect>& written);

  private:
    // Target columns [first, end) that read some source column of a range.
    struct Span {
        int first, end;
    };
    bool fit(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
    static void taps(int sourceSize, int targetSize, int factor, std::vector<SharpTap>& out);
    // The target columns that read the cells of `changes`, run by run.
    void spansOf(const ChangedCells& changes, std::vector<Span>& out) const;
    void widen(const uint32_t* sourceRow, const Span& span, uint32_t* wideRow) const;

    int sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
    std::vector<SharpTap> columns_, rows_;
    std::vector<uint16_t> columnLanes_;  // each column's weight, once per channel
    bool columnsWhole_ = false;          // no column blends: a row is a repeat of pixels
    int columnRepeat_ = 0;               // each source pixel this often, all alike; or 0
    std::vector<Span> readers_;          // per source column, the target columns reading it
    // Every source line scaled to the target's width, kept between pictures.
    std::vector<uint32_t> wide_;
    std::vector<Span> lineSpans_, rowSpans_;
};

}  // namespace platform
