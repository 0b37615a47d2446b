#include "opponent/terrain_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace opponent {

TerrainMap::TerrainMap()
    : pixels_(std::make_unique<uint8_t[]>(width * height)),
      passages_(std::make_unique<Passage[]>(cellColumns * cellRows)) {
    clear();
}

void TerrainMap::clear() {
    std::memset(pixels_.get(), unknown, width * height);
    std::fill_n(passages_.get(), cellColumns * cellRows, Passage::unknown);
    revision_++;
}

TerrainMap::Passage TerrainMap::passageAt(int column, int row) const {
    if (column < 1 || row < 1 || column >= cellColumns - 1 || row >= cellRows - 1) {
        return Passage::blocked;
    }
    const int cx = column * cell;
    const int cy = row * cell;
    bool dirt = false;
    bool unseen = false;
    for (int y = -3; y <= 3; y++) {
        const uint8_t* line = &pixels_[(cy + y) * width + cx];
        for (int x = -3; x <= 3; x++) {
            const uint8_t colour = line[x];
            switch (groundOf(colour)) {
                case Ground::solid:
                    // Base walls count across the tracks' width only: a base's openings are
                    // just a tank wide, and the steering lines up with them.
                    if ((colour != 9 && colour != 10) || (std::abs(x) <= 2 && std::abs(y) <= 2)) {
                        return Passage::blocked;
                    }
                    break;
                case Ground::dirt:
                    dirt = true;
                    break;
                case Ground::unknown:
                    unseen = true;
                    break;
                case Ground::open:
                    break;
            }
        }
    }
    return unseen ? Passage::unknown : dirt ? Passage::dirt : Passage::open;
}

void TerrainMap::updatePassages(int left, int top, int right, int bottom) {
    // Every cell whose tank square reaches into the changed pixels.
    const int firstColumn = std::max(0, (left - 3 + cell - 1) / cell);
    const int lastColumn = std::min(cellColumns - 1, (right + 3) / cell);
    const int firstRow = std::max(0, (top - 3 + cell - 1) / cell);
    const int lastRow = std::min(cellRows - 1, (bottom + 3) / cell);
    for (int row = firstRow; row <= lastRow; row++) {
        for (int column = firstColumn; column <= lastColumn; column++) {
            passages_[row * cellColumns + column] = passageAt(column, row);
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
        for (int y = tank.centre.y - 3; y <= tank.centre.y + 3; y++) {
            for (int x = tank.centre.x - 3; x <= tank.centre.x + 3; x++) {
                if (View::inside(x, y)) {
                    seen.pixels[y * viewWidth + x] = 0;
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
            if (groundOf(colour) == Ground::open) {
                colour = 0;
            }
            uint8_t& stored = pixels_[my * width + mx];
            if (stored != colour) {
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
