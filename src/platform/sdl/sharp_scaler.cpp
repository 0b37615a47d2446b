/*
 * Scales a picture by looking up, for each target column and row, two source pixels and the weight
 * between them. Both scale and scaleChanged first call fit, which rebuilds these tables only when
 * a size changes, and then scaleRows, which stretches source rows to the target width and blends
 * them in pairs. The tables and the two row buffers belong to the object, so one scaler serves one
 * picture at a time.
 */
#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {

int sharpFactor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    // The larger ratio decides for both directions: 320 x 200 to 800 x 600 gives 2.5 and 3, so 3.
    // The tiny amount taken off keeps a rounding error just above a whole number from raising the
    // factor.
    const double ratio = std::max(static_cast<double>(targetWidth) / sourceWidth,
                                  static_cast<double>(targetHeight) / sourceHeight);
    return std::max(1, static_cast<int>(std::ceil(ratio - 1e-9)));
}

// Two source pixels at factor 2 make 4 inner pixels. For 3 target pixels the middle one has u =
// 1.5, between inner pixels 1 and 2, which are source pixels 0 and 1: weight 128 of 256. The outer
// two each fall within one source pixel and get weight 0.
void SharpScaler::taps(int sourceSize, int targetSize, int factor, std::vector<SharpTap>& out) {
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
        // Blending a pixel with itself changes nothing; the weight of 0 lets scaleRow and
        // scaleRows take their copying paths.
        out[t] = SharpTap{s0, s1, s0 == s1 ? 0 : std::min<uint32_t>(w, 256)};
    }
}

// True when the tables were rebuilt, which tells scaleChanged that the old target rows are
// worthless. The callers have already turned away empty targets.
bool SharpScaler::fit(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ &&
        targetWidth == targetWidth_ && targetHeight == targetHeight_) {
        return false;
    }
    const int factor = sharpFactor(sourceWidth, sourceHeight, targetWidth, targetHeight);
    taps(sourceWidth, targetWidth, factor, columns_);
    taps(sourceHeight, targetHeight, factor, rows_);
    columnLanes_.clear();
    columnsWhole_ = true;
    for (const SharpTap& tap : columns_) {
        columnLanes_.insert(columnLanes_.end(), 4, static_cast<uint16_t>(tap.weight));
        columnsWhole_ = columnsWhole_ && tap.weight == 0;
    }
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    return true;
}

void SharpScaler::scaleRow(const uint32_t* sourceRow, std::vector<uint32_t>& out) const {
    out.resize(columns_.size());
    if (columnsWhole_) {
        for (size_t x = 0; x < columns_.size(); x++) {
            out[x] = sourceRow[columns_[x].first];
        }
        return;
    }
    blendColumns(sourceRow, columns_.data(), columnLanes_.data(), out.data(),
                 static_cast<int>(columns_.size()));
}

void SharpScaler::scale(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                        int targetPitchPixels, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) {
        return;
    }
    fit(sourceWidth, sourceHeight, targetWidth, targetHeight);
    scaleRows(source, nullptr, target, targetPitchPixels, nullptr);
}

void SharpScaler::scaleChanged(const uint32_t* source, int sourceWidth, int sourceHeight,
                               const std::vector<uint8_t>& changedRows, uint32_t* target,
                               int targetPitchPixels, int targetWidth, int targetHeight,
                               std::vector<RowBand>& written) {
    written.clear();
    if (targetWidth <= 0 || targetHeight <= 0) {
        return;
    }
    // fit stands first so that it runs on every call. Too few flags also mean a full redo, as
    // scaleRows would otherwise read past their end.
    const bool all = fit(sourceWidth, sourceHeight, targetWidth, targetHeight) ||
                     changedRows.size() < static_cast<size_t>(sourceHeight);
    scaleRows(source, all ? nullptr : changedRows.data(), target, targetPitchPixels, &written);
}

void SharpScaler::scaleRows(const uint32_t* source, const uint8_t* changedRows, uint32_t* target,
                            int targetPitchPixels, std::vector<RowBand>* written) {
    // The source rows that rowA_ and rowB_ hold, -1 for none. They start afresh on each call
    // because the picture may have changed.
    int rowInA = -1, rowInB = -1;
    for (int y = 0; y < targetHeight_; y++) {
        const SharpTap& tap = rows_[y];
        // The second source row matters only if it has a weight.
        if (changedRows != nullptr && changedRows[tap.first] == 0 &&
            (tap.weight == 0 || changedRows[tap.second] == 0)) {
            continue;
        }
        if (written != nullptr) {
            // Adjacent rows grow one band: rows 4, 5 and 9 give {4, 2} and {9, 1}.
            if (!written->empty() && written->back().first + written->back().count == y) {
                written->back().count++;
            } else {
                written->push_back(RowBand{y, 1});
            }
        }
        // Rows only move forward, so the two scaled source rows in hand are nearly always those.
        if (rowInA != tap.first) {
            // Going from source rows 3 and 4 to 4 and 5, row 4 is already in B: the swap saves
            // scaling it again, and B is then refilled with 5.
            if (rowInB == tap.first) {
                std::swap(rowA_, rowB_);
                std::swap(rowInA, rowInB);
            } else {
                scaleRow(source + static_cast<size_t>(tap.first) * sourceWidth_, rowA_);
                rowInA = tap.first;
            }
        }
        uint32_t* out = target + static_cast<size_t>(y) * targetPitchPixels;
        if (tap.weight == 0) {
            std::memcpy(out, rowA_.data(), rowA_.size() * sizeof(uint32_t));
            continue;
        }
        if (rowInB != tap.second) {
            scaleRow(source + static_cast<size_t>(tap.second) * sourceWidth_, rowB_);
            rowInB = tap.second;
        }
        blendRows(rowA_.data(), rowB_.data(), tap.weight, out, targetWidth_);
    }
}

}  // namespace platform::sdl
