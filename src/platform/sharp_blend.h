// The inner loops of the sharp scaler: linear blends of 32-bit pixels, four 8-bit channels each,
// rounded down exactly alike on every architecture.
#pragma once

#include <cstdint>

namespace platform {

struct SharpTap {
    int first, second;  // source indices
    uint32_t weight;    // of `second`, 0..256
};

// out[x] = a[x] * (256 - w) + b[x] * w, per channel, over 256.
void blendRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int count);

// Each of `count` source pixels `times` times over, one after the other.
void repeatPixels(const uint32_t* source, int count, int times, uint32_t* out);

// out[x] = the blend of source[taps[x].first] and source[taps[x].second]. `lanes` holds each
// tap.s weight four times over as 16-bit values.
void blendColumns(const uint32_t* source, const SharpTap* taps, const uint16_t* lanes,
                  uint32_t* out, int count);

}  // namespace platform
