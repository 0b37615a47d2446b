// Sharp scaling without a GPU: the same picture as scaling up by a whole number with
// nearest-neighbour and then linearly to the target size, computed in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/sharp_blend.h"

namespace platform::sdl {

// The whole-number factor of the first step: the smallest that reaches the target, so the linear
// step only ever shrinks a little and blends no more than the edges between source pixels.
int sharpFactor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

struct RowBand {
    int first, count;  // target rows
};

class SharpScaler {
  public:
    // Source and target pixels are 32-bit values of four 8-bit channels in any order.
    void scale(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
               int targetPitchPixels, int targetWidth, int targetHeight);

    // Redoes only the target rows that read a source row flagged in `changedRows` (one flag per
    // source row): the rest of the target is taken to hold the last picture at these sizes.
    // After a change of sizes it redoes everything. `written` gets the target rows redone.
    void scaleChanged(const uint32_t* source, int sourceWidth, int sourceHeight,
                      const std::vector<uint8_t>& changedRows, uint32_t* target,
                      int targetPitchPixels, int targetWidth, int targetHeight,
                      std::vector<RowBand>& written);

  private:
    bool fit(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
    static void taps(int sourceSize, int targetSize, int factor, std::vector<SharpTap>& out);
    void scaleRows(const uint32_t* source, const uint8_t* changedRows, uint32_t* target,
                   int targetPitchPixels, std::vector<RowBand>* written);
    void scaleRow(const uint32_t* sourceRow, std::vector<uint32_t>& out) const;

    int sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
    std::vector<SharpTap> columns_, rows_;
    std::vector<uint16_t> columnLanes_;  // each column's weight, once per channel
    bool columnsWhole_ = false;          // no column blends: a row is a repeat of pixels
    std::vector<uint32_t> rowA_, rowB_;
};

}  // namespace platform::sdl
