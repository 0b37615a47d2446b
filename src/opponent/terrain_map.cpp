/*
 * Keeps a remembered picture of the ground and works out from it how well a tank fits through each
 * planning cell. A view enters through record, which paints out the tanks, stores the pixels that
 * differ and notes the rectangle where the kind of ground changed. updatePassages then has
 * computePassages redo the cells around that rectangle, so the passages match the pixels again
 * before record returns. passageCentre unpacks the result.
 */
#include "opponent/terrain_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace opponent {

namespace {

// Both offsets at 2, which passageCentre reads as 0: the cell's exact middle. The low two bits
// stay free for the Passage.
constexpr uint8_t centred = 2 << 2 | 2 << 4;

// Orders passages from best to worst: open 1, dirt 2, unknown 3, and blocked, whose enum value is
// 0, lifted to 9 so that it loses to the others.
int rank(uint8_t passage) {
    return passage == uint8_t(TerrainMap::Passage::blocked) ? 9 : passage;
}

}  // namespace

TerrainMap::TerrainMap()
    : pixels_(std::make_unique<uint8_t[]>(width * height)),
      passages_(std::make_unique<uint8_t[]>(cellColumns * cellRows)) {
    clear();
}

void TerrainMap::clear() {
    std::memset(pixels_.get(), unknown, width * height);
    std::fill_n(passages_.get(), cellColumns * cellRows,
                static_cast<uint8_t>(uint8_t(Passage::unknown) | centred));
    revision_++;
}

// The stored 0..3 stand for -2..+1 pixels from the cell's middle. A value of 37 (open, i = 1, j =
// 2) in column 256 gives x = 1024 + 1 - 2 = 1023 and leaves y on the middle.
Point TerrainMap::passageCentre(int column, int row) const {
    const uint8_t value = inCells(column, row) ? passages_[row * cellColumns + column] : centred;
    return {column * cell + ((value >> 2) & 3) - 2, row * cell + ((value >> 4) & 3) - 2};
}

void TerrainMap::computePassages(int column, int row) {
    uint8_t& out = passages_[row * cellColumns + column];
    // The outer two cells on each side are blocked unseen: in column 1 the square read below would
    // start at x = 4 - 5 = -1, outside the pixels.
    if (column < 2 || row < 2 || column >= cellColumns - 2 || row >= cellRows - 2) {
        out = uint8_t(Passage::blocked) | centred;
        return;
    }
    // The ground a centre anywhere in the cell (middle - 2 .. + 1) may cover: 10 x 10 pixels
    // from the middle - 5.
    constexpr int span = 10;
    uint8_t ground[span][span];
    const int left = column * cell - 5;
    const int top = row * cell - 5;
    for (int y = 0; y < span; y++) {
        const uint8_t* line = &pixels_[(top + y) * width + left];
        for (int x = 0; x < span; x++) {
            const Ground g = groundOf(line[x]);
            ground[y][x] = uint8_t(g == Ground::open      ? Passage::open
                                   : g == Ground::dirt    ? Passage::dirt
                                   : g == Ground::unknown ? Passage::unknown
                                                          : Passage::blocked);
        }
    }
    uint8_t best = uint8_t(Passage::blocked);
    uint8_t bestOffset = centred;
    int bestDistance = 9;
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            // The centre at ground[j + 3][i + 3].
            uint8_t worst = uint8_t(Passage::open);
            // The worst pixel under the tank decides for this position; a blocked one ends both
            // loops, as nothing ranks below it.
            for (int y = 0; y < 7 && worst != uint8_t(Passage::blocked); y++) {
                for (int x = 0; x < 7; x++) {
                    if ((x == 0 || x == 6) && (y == 0 || y == 6)) {
                        continue;
                    }
                    const uint8_t g = ground[j + y][i + x];
                    if (rank(g) > rank(worst)) {
                        worst = g;
                        if (g == uint8_t(Passage::blocked)) {
                            break;
                        }
                    }
                }
            }
            const int distance = std::abs(i - 2) + std::abs(j - 2);
            // A better passage wins whatever its offset, and among equals the one nearest the
            // middle. In an upright tunnel over ground columns 1..7 only i = 1 is open, while j
            // settles at 2.
            if (rank(worst) < rank(best) ||
                (rank(worst) == rank(best) && distance < bestDistance)) {
                best = worst;
                bestOffset = static_cast<uint8_t>(i << 2 | j << 4);
                bestDistance = distance;
            }
        }
    }
    out = static_cast<uint8_t>(best | (best == uint8_t(Passage::blocked) ? centred : bestOffset));
}

// The range is rounded outwards: a change at x = 1024 alone touches the squares of columns
// 255..257, and this gives 254..258.
void TerrainMap::updatePassages(int left, int top, int right, int bottom) {
    // Every cell whose tank square reaches into the changed pixels.
    const int firstColumn = std::max(0, (left - 5) / cell);
    const int lastColumn = std::min(cellColumns - 1, (right + 6) / cell + 1);
    const int firstRow = std::max(0, (top - 5) / cell);
    const int lastRow = std::min(cellRows - 1, (bottom + 6) / cell + 1);
    for (int row = firstRow; row <= lastRow; row++) {
        for (int column = firstColumn; column <= lastColumn; column++) {
            computePassages(column, row);
        }
    }
}

Ground TerrainMap::groundOf(uint8_t colour) {
    switch (colour) {
        case 0:
        case 1:  // tracks, barrels, shots and debris: open ground once they have passed
        case 2:
        case 4:
        case 12:
        case 14:
            return Ground::open;
        case 6:
        case 8:
            return Ground::dirt;
        case unknown:
            return Ground::unknown;
        default:
            return Ground::solid;
    }
}

void TerrainMap::record(const View& view, Point topLeft, std::span<const TankSeen> tanks) {
    // Where the tanks stand the ground is open: they leave nothing behind.
    View seen = view;
    for (const TankSeen& tank : tanks) {
        for (int y = -3; y <= 3; y++) {
            for (int x = -3; x <= 3; x++) {
                const int vx = tank.centre.x + x;
                const int vy = tank.centre.y + y;
                if (View::inside(vx, vy) && tankCovers(tank.direction, x, y)) {
                    seen.pixels[vy * viewWidth + vx] = 0;
                }
            }
        }
    }
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < viewHeight; y++) {
        const int my = topLeft.y + y;
        if (my < 0 || my >= height) {
            continue;
        }
        for (int x = 0; x < viewWidth; x++) {
            const int mx = topLeft.x + x;
            if (mx < 0 || mx >= width) {
                continue;
            }
            uint8_t colour = seen.at(x, y);
            // Open colours are all stored as 0, so passing shots and fresh tracks are no change,
            // and agreementWithMap finds plain ground equal to plain ground.
            if (groundOf(colour) == Ground::open) {
                colour = 0;
            }
            uint8_t& stored = pixels_[my * width + mx];
            if (stored != colour) {
                // Must come before the store below, which overwrites the old colour. A new colour
                // of the same ground, such as 6 turning to 8, is kept but leaves passages and
                // revision alone.
                if (groundOf(stored) != groundOf(colour)) {
                    left = std::min(left, mx);
                    right = std::max(right, mx);
                    top = std::min(top, my);
                    bottom = std::max(bottom, my);
                }
                stored = colour;
            }
        }
    }
    if (right >= 0) {
        revision_++;
        updatePassages(left, top, right, bottom);
    }
}

}  // namespace opponent
