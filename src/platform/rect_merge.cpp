#include "platform/rect_merge.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The bounding boxes of the first pass come from a grid of this many cells across and down: a
// picture changes in hundreds of small pieces, and pairing them all would cost more than it saves.
constexpr int gridCells = 4;

TargetRect boundingBox(const TargetRect& a, const TargetRect& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return TargetRect{x, y, right - x, bottom - y};
}

int64_t area(const TargetRect& r) {
    return int64_t{r.w} * r.h;
}

// The area a bounding box of both adds to the two: what joining them sends in vain.
int64_t joiningCost(const TargetRect& a, const TargetRect& b) {
    return area(boundingBox(a, b)) - area(a) - area(b);
}

}  // namespace

void mergeRects(std::vector<TargetRect>& rects) {
    std::erase_if(rects, [](const TargetRect& r) { return r.w <= 0 || r.h <= 0; });
    if (rects.size() <= static_cast<size_t>(mergedRectsMost)) {
        return;
    }
    TargetRect extent = rects.front();
    for (const TargetRect& r : rects) {
        extent = boundingBox(extent, r);
    }
    // First pass: one box per grid cell, for the rectangles whose centre lies in it.
    struct Cell {
        TargetRect box;
        bool used;
    };
    Cell cells[gridCells * gridCells] = {};
    for (const TargetRect& r : rects) {
        const int cx = static_cast<int>(int64_t{r.x - extent.x + r.w / 2} * gridCells / extent.w);
        const int cy = static_cast<int>(int64_t{r.y - extent.y + r.h / 2} * gridCells / extent.h);
        Cell& cell = cells[std::min(cy, gridCells - 1) * gridCells + std::min(cx, gridCells - 1)];
        cell.box = cell.used ? boundingBox(cell.box, r) : r;
        cell.used = true;
    }
    rects.clear();
    for (const Cell& cell : cells) {
        if (cell.used) {
            rects.push_back(cell.box);
        }
    }
    // Then the cheapest pair, again and again, while there are too many or a pair costs nothing.
    while (rects.size() > 1) {
        size_t best = 0, other = 1;
        int64_t bestCost = INT64_MAX;
        for (size_t i = 0; i < rects.size(); i++) {
            for (size_t j = i + 1; j < rects.size(); j++) {
                const int64_t cost = joiningCost(rects[i], rects[j]);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = i;
                    other = j;
                }
            }
        }
        if (rects.size() <= static_cast<size_t>(mergedRectsMost) && bestCost > 0) {
            break;
        }
        rects[best] = boundingBox(rects[best], rects[other]);
        rects[other] = rects.back();
        rects.pop_back();
    }
}

void mergeIntoRows(std::vector<TargetRect>& rects, int width, int joinRows) {
    std::sort(rects.begin(), rects.end(),
              [](const TargetRect& a, const TargetRect& b) { return a.y < b.y; });
    size_t kept = 0;
    for (const TargetRect& r : rects) {
        if (r.w <= 0 || r.h <= 0) {
            continue;
        }
        if (kept > 0 && r.y <= rects[kept - 1].y + rects[kept - 1].h + joinRows) {
            TargetRect& band = rects[kept - 1];
            band.h = std::max(band.h, r.y + r.h - band.y);
        } else {
            rects[kept++] = TargetRect{0, r.y, width, r.h};
        }
    }
    rects.resize(kept);
}

}  // namespace platform
