#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {

namespace {

// Blends all four channels at once, two at a time in the spare bits.
uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    if (w == 0 || a == b) {
        return a;
    }
    const uint32_t v = 256 - w;
    const uint32_t evens = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8 & 0x00FF00FFu;
    const uint32_t odds =
        (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return evens | odds;
}

}  // namespace

int sharpFactor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    const double ratio = std::max(static_cast<double>(targetWidth) / sourceWidth,
                                  static_cast<double>(targetHeight) / sourceHeight);
    return std::max(1, static_cast<int>(std::ceil(ratio - 1e-9)));
}

void SharpScaler::taps(int sourceSize, int targetSize, int factor, std::vector<Tap>& out) {
    // Sample points of a linear filter on the intermediate picture of sourceSize * factor
    // pixels, clamped at its edges; an intermediate pixel i is source pixel i / factor.
    const int inner = sourceSize * factor;
    out.resize(static_cast<size_t>(targetSize));
    for (int t = 0; t < targetSize; t++) {
        const double u = (t + 0.5) * inner / targetSize - 0.5;
        const double base = std::floor(u);
        const int i0 = std::clamp(static_cast<int>(base), 0, inner - 1);
        const int i1 = std::clamp(static_cast<int>(base) + 1, 0, inner - 1);
        const uint32_t w = static_cast<uint32_t>(std::lround((u - base) * 256));
        const int s0 = i0 / factor, s1 = i1 / factor;
        out[t] = Tap{s0, s1, s0 == s1 ? 0 : std::min<uint32_t>(w, 256)};
    }
}

void SharpScaler::scaleRow(const uint32_t* sourceRow, std::vector<uint32_t>& out) const {
    out.resize(columns_.size());
    for (size_t x = 0; x < columns_.size(); x++) {
        const Tap& tap = columns_[x];
        out[x] = blend(sourceRow[tap.first], sourceRow[tap.second], tap.weight);
    }
}

void SharpScaler::scale(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                        int targetPitchPixels, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) {
        return;
    }
    if (sourceWidth != sourceWidth_ || sourceHeight != sourceHeight_ ||
        targetWidth != targetWidth_ || targetHeight != targetHeight_) {
        const int factor = sharpFactor(sourceWidth, sourceHeight, targetWidth, targetHeight);
        taps(sourceWidth, targetWidth, factor, columns_);
        taps(sourceHeight, targetHeight, factor, rows_);
        sourceWidth_ = sourceWidth;
        sourceHeight_ = sourceHeight;
        targetWidth_ = targetWidth;
        targetHeight_ = targetHeight;
    }
    int rowInA = -1, rowInB = -1;
    for (int y = 0; y < targetHeight; y++) {
        const Tap& tap = rows_[y];
        // Rows only move forward, so the two scaled source rows in hand are nearly always those.
        if (rowInA != tap.first) {
            if (rowInB == tap.first) {
                std::swap(rowA_, rowB_);
                std::swap(rowInA, rowInB);
            } else {
                scaleRow(source + static_cast<size_t>(tap.first) * sourceWidth, rowA_);
                rowInA = tap.first;
            }
        }
        uint32_t* out = target + static_cast<size_t>(y) * targetPitchPixels;
        if (tap.weight == 0) {
            std::memcpy(out, rowA_.data(), rowA_.size() * sizeof(uint32_t));
            continue;
        }
        if (rowInB != tap.second) {
            scaleRow(source + static_cast<size_t>(tap.second) * sourceWidth, rowB_);
            rowInB = tap.second;
        }
        for (int x = 0; x < targetWidth; x++) {
            out[x] = blend(rowA_[x], rowB_[x], tap.weight);
        }
    }
}

}  // namespace platform::sdl
