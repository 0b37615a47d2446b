// The changed areas of a picture, merged for the window system: every changed pixel still
// covered, only a handful of rectangles, and no more area than the changes need.
#include "platform/rect_merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/renderer.h"
#include "platform/sharp_scaler.h"

namespace {

using platform::mergedRectsMost;
using platform::mergeRects;
using platform::TargetRect;

constexpr int width = 1280, height = 960;

std::vector<bool> coverage(const std::vector<TargetRect>& rects) {
    std::vector<bool> covered(static_cast<size_t>(width) * height, false);
    for (const TargetRect& r : rects) {
        for (int y = r.y; y < r.y + r.h; y++) {
            for (int x = r.x; x < r.x + r.w; x++) {
                covered[static_cast<size_t>(y) * width + x] = true;
            }
        }
    }
    return covered;
}

int64_t coveredArea(const std::vector<TargetRect>& rects) {
    const std::vector<bool> covered = coverage(rects);
    return std::count(covered.begin(), covered.end(), true);
}

void expectMergedCovers(const std::vector<TargetRect>& changed) {
    std::vector<TargetRect> merged = changed;
    mergeRects(merged);
    EXPECT_LE(merged.size(), static_cast<size_t>(mergedRectsMost));
    const std::vector<bool> before = coverage(changed), after = coverage(merged);
    int64_t missed = 0;
    for (size_t i = 0; i < before.size(); i++) {
        missed += before[i] && !after[i];
    }
    EXPECT_EQ(missed, 0);
    for (const TargetRect& r : merged) {
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height);
    }
}

// What the scaler writes for a match's frame: cells changed here and there in both views and
// the meters below them, a few hundred target rectangles.
TEST(RectMerge, AMatchFrameComesOutAsAHandfulCoveringEveryChangedPixel) {
    std::mt19937 random(7);
    std::vector<uint32_t> source(platform::screenWidth * platform::screenHeight, 0xFF000000u);
    std::vector<uint32_t> target(static_cast<size_t>(width) * height);
    platform::SharpScaler scaler;
    std::vector<TargetRect> written;
    scaler.scaleChanged(source.data(), platform::screenWidth, platform::screenHeight, nullptr,
                        target.data(), width, width, height, written);
    for (int frame = 0; frame < 20; frame++) {
        std::vector<platform::ChangedCells> changes(platform::screenHeight);
        for (int piece = 0; piece < 150; piece++) {
            const int cell = static_cast<int>(random() % 80),
                      line = static_cast<int>(random() % 400);
            for (int l = line & ~3; l < (line & ~3) + 4; l++) {
                changes[l].add(cell);
            }
        }
        scaler.scaleChanged(source.data(), platform::screenWidth, platform::screenHeight,
                            changes.data(), target.data(), width, width, height, written);
        ASSERT_GT(written.size(), static_cast<size_t>(mergedRectsMost));
        expectMergedCovers(written);
    }
}

TEST(RectMerge, FarApartChangesStayApartAndFewAreKept) {
    // Two small changes in opposite corners: one box around both would send the whole window.
    std::vector<TargetRect> corners;
    for (int i = 0; i < 40; i++) {
        corners.push_back({i % 5 * 3, i / 5 * 4, 3, 4});
        corners.push_back({width - 16 + i % 5 * 3, height - 32 + i / 5 * 4, 3, 4});
    }
    expectMergedCovers(corners);
    std::vector<TargetRect> merged = corners;
    mergeRects(merged);
    EXPECT_LT(coveredArea(merged), int64_t{width} * height / 100);

    // Few rectangles stay as they are; empty ones go.
    std::vector<TargetRect> few = {{0, 0, 10, 10}, {500, 500, 3, 3}, {20, 20, 0, 5}};
    mergeRects(few);
    ASSERT_EQ(few.size(), 2u);
    EXPECT_EQ(few[1].x, 500);
}

TEST(RectMerge, RowsCoverEveryChangeInWholeRowsAndJoinWhereClose) {
    struct Case {
        std::vector<TargetRect> changed;
        std::vector<std::pair<int, int>> rows;  // first row, row count of each band
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{{10, 10, 5, 5}, {20, 20, 0, 5}}, {{10, 5}}},
        // Both views and a meter below: one band; a change far below stays apart.
        {{{40, 100, 600, 600}, {660, 120, 600, 580}, {300, 705, 20, 8}, {700, 900, 4, 4}},
         {{100, 613}, {900, 4}}},
        // Out of order and overlapping; a gap of exactly the joining distance still joins.
        {{{5, 500, 10, 10}, {5, 200, 10, 100}, {900, 250, 10, 10}, {0, 542, 1, 1}},
         {{200, 100}, {500, 43}}},
    };
    for (const Case& c : cases) {
        std::vector<TargetRect> rows = c.changed;
        platform::mergeIntoRows(rows, width, 32);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); i++) {
            EXPECT_EQ(rows[i].x, 0);
            EXPECT_EQ(rows[i].w, width);
            EXPECT_EQ(std::make_pair(rows[i].y, rows[i].h), c.rows[i]) << i;
        }
        const std::vector<bool> before = coverage(c.changed), after = coverage(rows);
        for (size_t i = 0; i < before.size(); i++) {
            ASSERT_TRUE(!before[i] || after[i]) << i;
        }
    }
}

}  // namespace
