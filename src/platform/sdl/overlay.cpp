#include "platform/sdl/overlay.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {

namespace {

constexpr int padX = cellWidth, padY = 6, glyphHeight = 16;

uint32_t pixelOf(PixelFormat format, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << format.redShift) | (uint32_t{g} << format.greenShift) |
           (uint32_t{b} << format.blueShift) | format.alphaMask;
}

void draw(const std::string& text, const OverlayArea& area, PixelFormat format, uint32_t* pixels) {
    const uint32_t ground = pixelOf(format, 0x10, 0x10, 0x30);
    const uint32_t edge = pixelOf(format, 0xAA, 0xAA, 0xAA);
    const uint32_t ink = pixelOf(format, 0xFF, 0xFF, 0xFF);
    for (int y = area.y; y < area.y + area.h; y++) {
        uint32_t* row = pixels + static_cast<size_t>(y) * screenWidth;
        const bool rim = y == area.y || y == area.y + area.h - 1;
        for (int x = area.x; x < area.x + area.w; x++) {
            row[x] = rim || x == area.x || x == area.x + area.w - 1 ? edge : ground;
        }
        const int line = y - area.y - padY;
        if (line < 0 || line >= glyphHeight) {
            continue;
        }
        for (size_t i = 0; i < text.size(); i++) {
            const uint8_t bits = cp437Font[static_cast<uint8_t>(text[i])][line];
            uint32_t* cell = row + area.x + padX + static_cast<int>(i) * cellWidth;
            for (int b = 0; b < cellWidth; b++) {
                if ((bits >> (7 - b)) & 1) {
                    cell[b] = ink;
                }
            }
        }
    }
}

void mark(const OverlayArea& area, std::vector<ChangedCells>& changes) {
    for (int y = area.y; y < area.y + area.h; y++) {
        for (int c = area.x / cellWidth; c < (area.x + area.w) / cellWidth; c++) {
            changes[y].add(c);
        }
    }
}

}  // namespace

OverlayArea overlayArea(const std::string& text, bool banner) {
    if (text.empty()) {
        return {0, 0, 0, 0};
    }
    const int most = screenWidth / cellWidth - 2;
    const int cells = std::min(static_cast<int>(text.size()), most - 2) + 2;
    const int h = glyphHeight + 2 * padY;
    return {(screenWidth / cellWidth - cells) / 2 * cellWidth, banner ? 2 : (screenHeight - h) / 2,
            cells * cellWidth, h};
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
    mark(overlayArea(shown_.centre), changes);
    mark(overlayArea(shown_.banner, true), changes);
    mark(overlayArea(overlay.centre), changes);
    mark(overlayArea(overlay.banner, true), changes);
    shown_ = overlay;
    if (overlay.centre.empty() && overlay.banner.empty()) {
        return painter.pixels();
    }
    copy_.assign(painter.pixels(), painter.pixels() + screenWidth * screenHeight);
    // Never wider than the picture: what does not fit is left out.
    const size_t most = screenWidth / cellWidth - 4;
    for (const auto& [text, banner] :
         {std::pair{&overlay.centre, false}, {&overlay.banner, true}}) {
        if (!text->empty()) {
            const std::string shown = text->substr(0, most);
            draw(shown, overlayArea(shown, banner), painter.format(), copy_.data());
        }
    }
    return copy_.data();
}

}  // namespace platform::sdl
