// Sharp scaling without a GPU: the same picture as scaling up by a whole number with
// nearest-neighbour and then linearly to the target size, computed in one pass.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sdl {

// The whole-number factor of the first step: the smallest that reaches the target, so the linear
// step only ever shrinks a little and blends no more than the edges between source pixels.
int sharpFactor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

class SharpScaler {
  public:
    // Source and target pixels are 32-bit values of four 8-bit channels in any order.
    void scale(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
               int targetPitchPixels, int targetWidth, int targetHeight);

  private:
    struct Tap {
        int first, second;  // source indices
        uint32_t weight;    // of `second`, 0..256
    };
    static void taps(int sourceSize, int targetSize, int factor, std::vector<Tap>& out);
    void scaleRow(const uint32_t* sourceRow, std::vector<uint32_t>& out) const;

    int sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
    std::vector<Tap> columns_, rows_;
    std::vector<uint32_t> rowA_, rowB_;
};

}  // namespace platform::sdl
