#include "platform/renderer.h"

#include <cstring>

#include "platform/pc.h"

namespace platform {

namespace {

// The VGA turns its blink phase every 16 frames of its 70 Hz picture.
constexpr uint64_t blinkPhaseMicros = 228'290;

constexpr int columns = 80;
constexpr int bytesPerRow = columns * 2;

// How the 400 lines of the picture fall on character rows.
struct Layout {
    int rows;        // character rows shown
    int rowLines;    // picture lines per row, before scaling to 400
    int frameLines;  // lines of the adapter's frame: 400 or 350
    int fontOffset;  // first font row used
    int fontRows;    // font rows the adapter has
};

Layout layoutOf(const VideoCard& video) {
    const int lines = video.scanLinesPerRow();
    const int rows = video.rowsShown();
    const AdapterCode adapter = video.adapter();
    if (video.linesPerFrame() == 200 ||
        ((adapter == adapterMcga || adapter == adapterAtt400) && rows * lines <= 200)) {
        // 200-line pictures are double-scanned, each scan line from its own font row.
        return {rows, 2 * lines, 400, 0, 16};
    }
    if (video.linesPerFrame() == 350) {
        // The EGA's 8 x 14 font is the 8 x 16 one without its top and bottom rows.
        return {rows, lines, 350, 1, 14};
    }
    return {rows, lines, 400, 0, 16};
}

uint32_t pixel(DacColor c) {
    const uint8_t bytes[4] = {eightBitIntensity(c.red), eightBitIntensity(c.green),
                              eightBitIntensity(c.blue), 255};
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A cursor whose first scan line lies below the row's last one is not drawn: that is how the
// low-resolution picture, with its rows of four lines, shows no cursor although it stands on a
// shown row.
bool cursorShown(const VideoCard& video) {
    return video.cursorRow() < video.rowsShown() && video.cursorColumn() < columns &&
           (video.crtc(10) & 0x1F) < video.scanLinesPerRow();
}

}  // namespace

bool blinkVisibleAt(uint64_t micros) {
    return (micros / blinkPhaseMicros) % 2 == 0;
}

uint64_t nextBlinkChange(uint64_t micros) {
    return (micros / blinkPhaseMicros + 1) * blinkPhaseMicros;
}

bool blinkMatters(const VideoCard& video) {
    if (!video.displayEnabled() || !video.textMode()) {
        return false;
    }
    if (cursorShown(video)) {
        return true;
    }
    if (!video.blinkEnabled()) {
        return false;
    }
    const uint32_t cells = static_cast<uint32_t>(video.rowsShown()) * columns;
    for (uint32_t i = 0; i < cells && 2 * i + 1 < VideoCard::memorySize; i++) {
        if (video.memory[2 * i + 1] & 0x80) {
            return true;
        }
    }
    return false;
}

void renderScreen(const VideoCard& video, bool blinkVisible, ScreenImage& image) {
    const uint32_t black = pixel(DacColor{0, 0, 0});
    std::array<uint32_t, screenWidth> line{};
    auto emit = [&](int y) {
        std::memcpy(image.data() + static_cast<size_t>(y) * screenWidth * 4, line.data(),
                    sizeof line);
    };
    if (!video.displayEnabled() || !video.textMode()) {
        line.fill(black);
        for (int y = 0; y < screenHeight; y++) {
            emit(y);
        }
        return;
    }
    std::array<uint32_t, 16> palette{};
    for (int i = 0; i < 16; i++) {
        palette[i] = pixel(video.colour(static_cast<uint8_t>(i)));
    }
    const Layout layout = layoutOf(video);
    const bool blinking = video.blinkEnabled();
    const bool cursor = cursorShown(video) && blinkVisible;
    constexpr uint32_t mask = VideoCard::memorySize - 1;

    for (int y = 0; y < screenHeight; y++) {
        const int frameLine = y * layout.frameLines / screenHeight;
        const int row = frameLine / layout.rowLines;
        const int scan = frameLine % layout.rowLines;
        if (row >= layout.rows) {
            line.fill(black);
            emit(y);
            continue;
        }
        const int fontRow = scan + layout.fontOffset;
        const bool inGlyph = fontRow < layout.fontOffset + layout.fontRows && fontRow < 16;
        const uint32_t base = static_cast<uint32_t>(row) * bytesPerRow;
        for (int column = 0; column < columns; column++) {
            const uint32_t at = (base + 2 * column) & mask;
            const uint8_t character = video.memory[at];
            const uint8_t attribute = video.memory[(at + 1) & mask];
            const uint32_t fg = palette[attribute & 0x0F];
            uint8_t bg = attribute >> 4;
            uint8_t bits = inGlyph ? cp437Font[character][fontRow] : 0;
            if (blinking) {
                bg &= 0x07;
                if ((attribute & 0x80) && !blinkVisible) {
                    bits = 0;
                }
            }
            const uint32_t back = palette[bg];
            uint32_t* out = line.data() + column * 8;
            for (int i = 0; i < 8; i++) {
                out[i] = (bits & (0x80 >> i)) ? fg : back;
            }
        }
        // The cursor covers the CRT controller's scan lines from its start to its end register
        // (a double-scanned picture shows each of them twice).
        const int crtcScan = scan * video.scanLinesPerRow() / layout.rowLines;
        const bool cursorLine =
            crtcScan >= (video.crtc(10) & 0x1F) && crtcScan <= (video.crtc(11) & 0x1F);
        if (cursor && row == video.cursorRow() && cursorLine) {
            const uint32_t at = (base + 2 * video.cursorColumn() + 1) & mask;
            const uint32_t fg = palette[video.memory[at] & 0x0F];
            for (int i = 0; i < 8; i++) {
                line[video.cursorColumn() * 8 + i] = fg;
            }
        }
        emit(y);
    }
}

}  // namespace platform
