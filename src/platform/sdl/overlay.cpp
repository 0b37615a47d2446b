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
