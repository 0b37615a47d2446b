/*
 * Lays text boxes over the picture and works out which cells must be shown again. The layout comes
 * from boxFor() alone, so drawing, marking changes and the test for hidden text agree on where a
 * box stands. OverlayComposer remembers the overlay it last showed, because the cells under that
 * one need refreshing as much as those under the new one. The painter's own pixels are left alone;
 * the boxes go into a private copy.
 */
#include "platform/sdl/overlay.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace platform::sdl {

namespace {

constexpr int padX = cellWidth, padY = 6, glyphHeight = 16;
constexpr int topMargin = 6;
// What fits: two cells of edge and padding each side.
constexpr int mostCells = screenWidth / cellWidth - 4;
// With 400 picture lines this is (400 - 12) / 16 - 1 = 23, a box 380 high that leaves 10 lines
// free above and below.
constexpr int mostLines = (screenHeight - 2 * padY) / glyphHeight - 1;

struct Colours {
    uint8_t ground[3], edge[3], ink[3];
};
// The middle box stands out; the top line is quieter, as it stays while the title is shown.
constexpr Colours middleColours{{0x10, 0x10, 0x30}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};
constexpr Colours topColours{{0x18, 0x18, 0x18}, {0x55, 0x55, 0x55}, {0xC0, 0xC0, 0xC0}};

uint32_t pixelOf(PixelFormat format, const uint8_t (&rgb)[3]) {
    return (uint32_t{rgb[0]} << format.redShift) | (uint32_t{rgb[1]} << format.greenShift) |
           (uint32_t{rgb[2]} << format.blueShift) | format.alphaMask;
}

// A negative `y` centres the box vertically. The division by two comes before the multiplication,
// so x stays on a whole cell: on 80 columns, 11 characters make 13 cells, and (80 - 13) / 2 puts
// the box at column 33. No lines, or only empty ones, give an empty area.
OverlayArea boxFor(const std::vector<std::string>& lines, int y) {
    size_t widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, line.size());
    }
    if (lines.empty() || widest == 0) {
        return {0, 0, 0, 0};
    }
    const int cells = std::min(static_cast<int>(widest), mostCells) + 2;
    const int count = std::min(static_cast<int>(lines.size()), mostLines);
    const int h = count * glyphHeight + 2 * padY;
    return {(screenWidth / cellWidth - cells) / 2 * cellWidth, y < 0 ? (screenHeight - h) / 2 : y,
            cells * cellWidth, h};
}

void draw(const std::vector<std::string>& lines, const OverlayArea& area, const Colours& colours,
          PixelFormat format, uint32_t* pixels) {
    const uint32_t ground = pixelOf(format, colours.ground);
    const uint32_t edge = pixelOf(format, colours.edge);
    const uint32_t ink = pixelOf(format, colours.ink);
    for (int y = area.y; y < area.y + area.h; y++) {
        uint32_t* row = pixels + static_cast<size_t>(y) * screenWidth;
        const bool rim = y == area.y || y == area.y + area.h - 1;
        for (int x = area.x; x < area.x + area.w; x++) {
            row[x] = rim || x == area.x || x == area.x + area.w - 1 ? edge : ground;
        }
        const int inside = y - area.y - padY;
        const int index = inside / glyphHeight;
        // The top padding needs its own test: there `inside` is -6 to -1, which the division
        // rounds to index 0, the first line of text.
        if (inside < 0 || index >= static_cast<int>(lines.size()) || y >= area.y + area.h - padY) {
            continue;
        }
        // Never wider than the box: what does not fit is left out.
        const std::string& text = lines[static_cast<size_t>(index)];
        const size_t shown = std::min(text.size(), static_cast<size_t>(mostCells));
        for (size_t i = 0; i < shown; i++) {
            // Without the cast, characters from 0x80 up would be negative indexes where char is
            // signed.
            const uint8_t bits = cp437Font[static_cast<uint8_t>(text[i])][inside % glyphHeight];
            uint32_t* cell = row + area.x + padX + static_cast<int>(i) * cellWidth;
            for (int b = 0; b < cellWidth; b++) {
                if ((bits >> (7 - b)) & 1) {
                    cell[b] = ink;
                }
            }
        }
    }
}

// Relies on x and w being whole cells and on `changes` having an entry for each line of the area.
// An empty area marks nothing.
void mark(const OverlayArea& area, std::vector<ChangedCells>& changes) {
    for (int y = area.y; y < area.y + area.h; y++) {
        for (int c = area.x / cellWidth; c < (area.x + area.w) / cellWidth; c++) {
            changes[y].add(c);
        }
    }
}

}  // namespace

OverlayArea topArea(const Overlay& overlay) {
    return overlay.top.empty() ? OverlayArea{0, 0, 0, 0} : boxFor({overlay.top}, topMargin);
}

OverlayArea middleArea(const Overlay& overlay) {
    return boxFor(overlay.middle, -1);
}

bool coversNothing(const OverlayArea& area, const pc::VideoCard& video) {
    if (area.empty() || !video.textMode()) {
        return area.empty();
    }
    // Picture lines to the adapter's scan lines, and those to character rows.
    const int lines = video.linesPerFrame();
    const int perRow = std::max(1, video.scanLinesPerRow());
    const int firstRow = area.y * lines / screenHeight / perRow;
    const int lastRow = ((area.y + area.h) * lines - 1) / screenHeight / perRow;
    for (int row = firstRow; row <= lastRow; row++) {
        for (int column = area.x / cellWidth; column < (area.x + area.w) / cellWidth; column++) {
            const size_t at = (static_cast<size_t>(row) * 80 + column) * 2;
            if (at + 1 >= video.memory.size()) {
                return false;
            }
            const uint8_t character = video.memory[at];
            const uint8_t attribute = video.memory[at + 1];
            // Lines of a frame are no text: the title after a match has one down its middle.
            const bool blankGlyph = character == ' ' || character == 0 || character == 0xFF ||
                                    (character >= 0xB3 && character <= 0xDA);
            // Attribute bit 7 means blinking while blinking is enabled, and a bright ground
            // otherwise, so 0x80 is black in the first case only.
            const bool blackGround =
                (attribute & 0x70) == 0 && (video.blinkEnabled() || (attribute & 0x80) == 0);
            if (!blankGlyph || !blackGround) {
                return false;
            }
        }
    }
    return true;
}

const uint32_t* OverlayComposer::compose(const ScreenPainter& painter, bool painted,
                                         const Overlay& overlay,
                                         std::vector<ChangedCells>& changes) {
    changes.assign(screenHeight, ChangedCells{});
    if (painted) {
        changes = painter.changes();
    }
    // The old overlay's cells are marked before shown_ is replaced below; otherwise a box that
    // closed or shrank would leave its remains on the window.
    for (const Overlay* o : std::initializer_list<const Overlay*>{&shown_, &overlay}) {
        mark(topArea(*o), changes);
        mark(middleArea(*o), changes);
    }
    shown_ = overlay;
    if (overlay.empty()) {
        return painter.pixels();
    }
    // Copied afresh each time, so nothing of an earlier box stays in it. The returned pointer is
    // good until the next compose().
    copy_.assign(painter.pixels(), painter.pixels() + screenWidth * screenHeight);
    const OverlayArea top = topArea(overlay);
    if (!top.empty()) {
        draw({overlay.top}, top, topColours, painter.format(), copy_.data());
    }
    const OverlayArea middle = middleArea(overlay);
    if (!middle.empty()) {
        const size_t lines = std::min(overlay.middle.size(), static_cast<size_t>(mostLines));
        draw({overlay.middle.begin(), overlay.middle.begin() + static_cast<long>(lines)}, middle,
             middleColours, painter.format(), copy_.data());
    }
    return copy_.data();
}

}  // namespace platform::sdl
