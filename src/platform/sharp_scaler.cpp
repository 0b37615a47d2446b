#include "platform/sharp_scaler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {

int sharpFactor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    const double ratio = std::max(static_cast<double>(targetWidth) / sourceWidth,
                                  static_cast<double>(targetHeight) / sourceHeight);
    return std::max(1, static_cast<int>(std::ceil(ratio - 1e-9)));
}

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
        out[t] = SharpTap{s0, s1, s0 == s1 ? 0 : std::min<uint32_t>(w, 256)};
    }
}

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
    readers_.assign(static_cast<size_t>(sourceWidth), Span{targetWidth, 0});
    for (int t = 0; t < targetWidth; t++) {
        const SharpTap& tap = columns_[t];
        columnLanes_.insert(columnLanes_.end(), 4, static_cast<uint16_t>(tap.weight));
        columnsWhole_ = columnsWhole_ && tap.weight == 0;
        for (int s : {tap.first, tap.weight == 0 ? tap.first : tap.second}) {
            readers_[s].first = std::min(readers_[s].first, t);
            readers_[s].end = std::max(readers_[s].end, t + 1);
        }
    }
    columnRepeat_ = 0;
    if (columnsWhole_ && targetWidth % sourceWidth == 0) {
        const int times = targetWidth / sourceWidth;
        bool alike = true;
        for (int t = 0; t < targetWidth && alike; t++) {
            alike = columns_[t].first == t / times;
        }
        columnRepeat_ = alike ? times : 0;
    }
    // A column nobody reads (when shrinking) gets the empty span where its readers would be.
    for (int s = sourceWidth - 1; s >= 0; s--) {
        if (readers_[s].first >= readers_[s].end) {
            const int next = s + 1 < sourceWidth ? readers_[s + 1].first : targetWidth;
            readers_[s] = Span{next, next};
        }
    }
    wide_.resize(static_cast<size_t>(targetWidth) * sourceHeight);
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    return true;
}

namespace {

// The next run of changed cells at or after `from`, below `limit`: false when there is none.
bool nextRun(const ChangedCells& changes, int from, int limit, int& first, int& end) {
    int cell = from;
    while (cell < limit) {
        const uint64_t rest = changes.bits[cell >> 6] >> (cell & 63);
        if (rest == 0) {
            cell = (cell | 63) + 1;
            continue;
        }
        cell += std::countr_zero(rest);
        break;
    }
    if (cell >= limit) {
        return false;
    }
    first = cell;
    while (cell < limit) {
        const int bit = cell & 63;
        const int ones = std::countr_one(changes.bits[cell >> 6] >> bit);
        cell += std::min(ones, 64 - bit);
        if (ones < 64 - bit) {
            break;
        }
    }
    end = std::min(cell, limit);
    return true;
}

}  // namespace

void SharpScaler::spansOf(const ChangedCells& changes, std::vector<Span>& out) const {
    out.clear();
    const int cells = (sourceWidth_ + cellWidth - 1) / cellWidth;
    int first = 0, end = 0;
    for (int from = 0; nextRun(changes, from, cells, first, end); from = end) {
        const int last = std::min(end * cellWidth, sourceWidth_) - 1;
        const Span span{readers_[first * cellWidth].first,
                        std::max(readers_[first * cellWidth].first, readers_[last].end)};
        // A blend at a run's edge reads both neighbours: runs one cell apart can meet.
        if (!out.empty() && out.back().end >= span.first) {
            out.back().end = std::max(out.back().end, span.end);
        } else if (span.first < span.end) {
            out.push_back(span);
        }
    }
}

void SharpScaler::widen(const uint32_t* sourceRow, const Span& span, uint32_t* wideRow) const {
    if (columnRepeat_ > 0) {
        // Spans start and end on whole source pixels here: each one's readers are its copies.
        repeatPixels(sourceRow + span.first / columnRepeat_,
                     (span.end - span.first) / columnRepeat_, columnRepeat_, wideRow + span.first);
        return;
    }
    if (columnsWhole_) {
        const SharpTap* taps = columns_.data();
        uint32_t* __restrict out = wideRow;
        for (int t = span.first, end = span.end; t < end; t++) {
            out[t] = sourceRow[taps[t].first];
        }
        return;
    }
    blendColumns(sourceRow, columns_.data() + span.first,
                 columnLanes_.data() + static_cast<size_t>(span.first) * 4, wideRow + span.first,
                 span.end - span.first);
}

void SharpScaler::scale(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                        int targetPitchPixels, int targetWidth, int targetHeight) {
    std::vector<TargetRect> written;
    scaleChanged(source, sourceWidth, sourceHeight, nullptr, target, targetPitchPixels, targetWidth,
                 targetHeight, written);
}

void SharpScaler::scaleChanged(const uint32_t* source, int sourceWidth, int sourceHeight,
                               const ChangedCells* changes, uint32_t* target, int targetPitchPixels,
                               int targetWidth, int targetHeight,
                               std::vector<TargetRect>& written) {
    written.clear();
    if (targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        return;
    }
    if (fit(sourceWidth, sourceHeight, targetWidth, targetHeight)) {
        changes = nullptr;
    }
    const ChangedCells every = ChangedCells::all();
    auto changesOf = [&](int line) -> const ChangedCells& {
        return changes == nullptr ? every : changes[line];
    };

    // Across: a changed source line into the wide picture, only where it changed. Done just
    // before the first target row that reads it, while that is still in the cache. Lines in a
    // row often change alike, so the spans of the last one are kept.
    int widened = 0;  // source lines before this one are done
    ChangedCells spannedLine;
    lineSpans_.clear();
    auto widenUpTo = [&](int last) {
        for (; widened <= last; widened++) {
            const ChangedCells& lineChanges = changesOf(widened);
            if (!lineChanges.any()) {
                continue;
            }
            if (lineChanges != spannedLine) {
                spansOf(lineChanges, lineSpans_);
                spannedLine = lineChanges;
            }
            for (const Span& span : lineSpans_) {
                widen(source + static_cast<size_t>(widened) * sourceWidth_, span,
                      wide_.data() + static_cast<size_t>(widened) * targetWidth_);
            }
        }
    };

    // Down: the target rows that read a changed line. A rectangle grows downwards while the
    // rows change alike.
    ChangedCells lastRow;  // none: nothing to extend
    size_t open = 0;       // the rectangles that the previous row can extend
    for (int y = 0; y < targetHeight_; y++) {
        const SharpTap& tap = rows_[y];
        widenUpTo(std::max(tap.first, tap.second));
        const ChangedCells rowChanges =
            tap.weight == 0 ? changesOf(tap.first) : changesOf(tap.first) | changesOf(tap.second);
        if (rowChanges == lastRow) {
            for (size_t i = open; i < written.size(); i++) {
                written[i].h++;
            }
        } else {
            lastRow = rowChanges;
            spansOf(rowChanges, rowSpans_);
            open = written.size();
            for (const Span& span : rowSpans_) {
                written.push_back(TargetRect{span.first, y, span.end - span.first, 1});
            }
        }
        const uint32_t* a = wide_.data() + static_cast<size_t>(tap.first) * targetWidth_;
        const uint32_t* b = wide_.data() + static_cast<size_t>(tap.second) * targetWidth_;
        uint32_t* out = target + static_cast<size_t>(y) * targetPitchPixels;
        for (const Span& span : rowSpans_) {
            const int n = span.end - span.first;
            if (tap.weight == 0) {
                std::memcpy(out + span.first, a + span.first, n * sizeof(uint32_t));
            } else {
                blendRows(a + span.first, b + span.first, tap.weight, out + span.first, n);
            }
        }
    }
}

}  // namespace platform
