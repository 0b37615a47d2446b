#include "platform/renderer.h"

#include <algorithm>
#include <cstring>

#include "pc/pc.h"
#include "platform/sse2.h"

namespace platform {

namespace {

// The VGA turns its blink phase every 16 frames of its 70 Hz picture.
constexpr uint64_t blinkPhaseMicros = 228'290;

constexpr int columns = 80;
constexpr int bytesPerRow = columns * 2;
constexpr uint32_t addressMask = pc::VideoCard::memorySize - 1;

// Flags of a cell's look besides its character and attribute.
constexpr uint32_t lookHidden = 1u << 16;  // blinked off
constexpr uint32_t lookCursor = 1u << 17;  // the cursor is drawn on it
constexpr uint32_t noLook = ~0u;           // never painted

// How the 400 lines of the picture fall on character rows.
struct Layout {
    int rows;        // character rows shown
    int rowLines;    // picture lines per row, before scaling to 400
    int frameLines;  // lines of the adapter's frame: 400 or 350
    int fontOffset;  // first font row used
    int fontRows;    // font rows the adapter has
};

Layout layoutOf(const pc::VideoCard& video) {
    const int lines = video.scanLinesPerRow();
    const int rows = video.rowsShown();
    const pc::AdapterCode adapter = video.adapter();
    if (video.linesPerFrame() == 200 ||
        ((adapter == pc::adapterMcga || adapter == pc::adapterAtt400) && rows * lines <= 200)) {
        // 200-line pictures are double-scanned, each scan line from its own font row.
        return {rows, 2 * lines, 400, 0, 16};
    }
    if (video.linesPerFrame() == 350) {
        // The EGA's 8 x 14 font is the 8 x 16 one without its top and bottom rows.
        return {rows, lines, 350, 1, 14};
    }
    return {rows, lines, 400, 0, 16};
}

// A cursor whose first scan line lies below the row's last one is not drawn: that is how the
// low-resolution picture, with its rows of four lines, shows no cursor although it stands on a
// shown row.
bool cursorShown(const pc::VideoCard& video) {
    return video.cursorRow() < video.rowsShown() && video.cursorColumn() < columns &&
           (video.crtc(10) & 0x1F) < video.scanLinesPerRow();
}

bool pictureShown(const pc::VideoCard& video) {
    return video.displayEnabled() && video.textMode();
}

// For each glyph line, all ones where a pixel shows the foreground.
alignas(16) constexpr std::array<std::array<uint32_t, 8>, 256> glyphMasks = [] {
    std::array<std::array<uint32_t, 8>, 256> masks{};
    for (int bits = 0; bits < 256; bits++) {
        for (int i = 0; i < 8; i++) {
            masks[bits][i] = (bits & (0x80 >> i)) ? ~0u : 0u;
        }
    }
    return masks;
}();

// Eight pixels of one glyph line: the foreground where `bits` has a one, else the background.
void paintGlyphLine(uint32_t* out, uint8_t bits, uint32_t fg, uint32_t back) {
    const uint32_t* mask = glyphMasks[bits].data();
#ifdef ZIRKOVAD_SSE2
    const __m128i f = _mm_set1_epi32(static_cast<int>(fg));
    const __m128i b = _mm_set1_epi32(static_cast<int>(back));
    for (int half = 0; half < 2; half++) {
        const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(mask + 4 * half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * half),
                         _mm_or_si128(_mm_and_si128(m, f), _mm_andnot_si128(m, b)));
    }
#else
    for (int p = 0; p < 8; p++) {
        out[p] = (fg & mask[p]) | (back & ~mask[p]);
    }
#endif
}

}  // namespace

PictureRegisters pictureRegistersOf(const pc::VideoCard& video) {
    PictureRegisters r{video.mode(),         video.crtc(6),          video.crtc(9),
                       video.crtc(10),       video.crtc(11),         video.modeControl(),
                       video.blinkEnabled(), video.displayEnabled(), {}};
    for (uint8_t i = 0; i < 16; i++) {
        const pc::DacColor c = video.colour(i);
        r.colours[i * 3] = c.red;
        r.colours[i * 3 + 1] = c.green;
        r.colours[i * 3 + 2] = c.blue;
    }
    return r;
}

bool blinkVisibleAt(uint64_t micros) {
    return (micros / blinkPhaseMicros) % 2 == 0;
}

uint64_t nextBlinkChange(uint64_t micros) {
    return (micros / blinkPhaseMicros + 1) * blinkPhaseMicros;
}

bool blinkMatters(const pc::VideoCard& video) {
    if (!pictureShown(video)) {
        return false;
    }
    if (cursorShown(video)) {
        return true;
    }
    if (!video.blinkEnabled()) {
        return false;
    }
    const uint32_t cells = static_cast<uint32_t>(video.rowsShown()) * columns;
    for (uint32_t i = 0; i < cells && 2 * i + 1 < pc::VideoCard::memorySize; i++) {
        if (video.memory[2 * i + 1] & 0x80) {
            return true;
        }
    }
    return false;
}

ScreenPainter::ScreenPainter(PixelFormat format)
    : format_(format),
      pixels_(static_cast<size_t>(screenWidth) * screenHeight, format.alphaMask),
      changes_(screenHeight) {}

uint32_t ScreenPainter::colourPixel(pc::DacColor c) const {
    return uint32_t{pc::eightBitIntensity(c.red)} << format_.redShift |
           uint32_t{pc::eightBitIntensity(c.green)} << format_.greenShift |
           uint32_t{pc::eightBitIntensity(c.blue)} << format_.blueShift | format_.alphaMask;
}

void ScreenPainter::relayout(const pc::VideoCard& video) {
    rows_ = 0;
    if (!pictureShown(video)) {
        lines_.fill(Line{-1, -1, false});
        looks_.clear();
        return;
    }
    for (int i = 0; i < 16; i++) {
        palette_[i] = colourPixel(video.colour(static_cast<uint8_t>(i)));
    }
    const Layout layout = layoutOf(video);
    rows_ = layout.rows;
    const int cursorStart = video.crtc(10) & 0x1F, cursorEnd = video.crtc(11) & 0x1F;
    for (int y = 0; y < screenHeight; y++) {
        const int frameLine = y * layout.frameLines / screenHeight;
        const int row = frameLine / layout.rowLines;
        const int scan = frameLine % layout.rowLines;
        if (row >= layout.rows) {
            lines_[y] = Line{-1, -1, false};
            continue;
        }
        const int fontRow = scan + layout.fontOffset;
        const bool inGlyph = fontRow < layout.fontOffset + layout.fontRows && fontRow < 16;
        // The cursor covers the CRT controller's scan lines from its start to its end register
        // (a double-scanned picture shows each of them twice).
        const int crtcScan = scan * video.scanLinesPerRow() / layout.rowLines;
        lines_[y] = Line{static_cast<int16_t>(row), static_cast<int16_t>(inGlyph ? fontRow : -1),
                         crtcScan >= cursorStart && crtcScan <= cursorEnd};
    }
    // Lines only go down the rows, and the black ones come last: each row's lines follow each
    // other, up to the next row's first.
    rowStarts_.assign(static_cast<size_t>(rows_) + 1, 0);
    int y = 0;
    for (int row = 0; row <= rows_; row++) {
        while (y < screenHeight && lines_[y].row >= 0 && lines_[y].row < row) {
            y++;
        }
        rowStarts_[row] = static_cast<int16_t>(y);
    }
    looks_.assign(static_cast<size_t>(rows_) * columns, noLook);
}

bool ScreenPainter::paint(const pc::VideoCard& video, bool blinkVisible) {
    std::fill(changes_.begin(), changes_.end(), ChangedCells{});
    const PictureRegisters registers = pictureRegistersOf(video);
    const bool whole = !valid_ || registers != registers_;
    if (whole) {
        registers_ = registers;
        valid_ = true;
        relayout(video);
        const uint32_t black = colourPixel(pc::DacColor{0, 0, 0});
        for (int y = 0; y < screenHeight; y++) {
            if (lines_[y].row < 0) {
                std::fill_n(pixels_.begin() + y * screenWidth, screenWidth, black);
                changes_[y] = ChangedCells::all();
            }
        }
    }
    if (rows_ == 0) {
        return whole;
    }

    // Row by row: which cells look different, then their lines.
    const bool blinking = registers_.blink;
    const bool hideBlinking = blinking && !blinkVisible;
    // The row the cursor is drawn on; -1 when it is not drawn.
    const int cursorRow = cursorShown(video) && blinkVisible ? video.cursorRow() : -1;
    bool any = whole;
    struct Cell {
        uint32_t fg, back;
        const uint8_t* glyph;
        int column;
        bool cursor;
    };
    std::array<Cell, columns> dirty;
    // A row can only look different if its bytes changed, or the cursor or the blink phase
    // touched it.
    const bool everyRow = whole || hideBlinking != hidingBlinking_;
    for (int row = 0; row < rows_; row++) {
        const uint32_t base = static_cast<uint32_t>(row) * bytesPerRow;
        const bool wraps = base + bytesPerRow > pc::VideoCard::memorySize;
        if (!wraps) {
            const uint8_t* bytes = video.memory.data() + base;
            if (!everyRow && row != cursorRow && row != cursorRow_ &&
                std::memcmp(bytes, memory_.data() + base, bytesPerRow) == 0) {
                continue;
            }
            std::memcpy(memory_.data() + base, bytes, bytesPerRow);
        }
        uint32_t* looks = looks_.data() + row * columns;
        int count = 0;
        ChangedCells rowChanges;
        for (int column = 0; column < columns; column++) {
            const uint32_t at = (base + 2 * column) & addressMask;
            const uint8_t character = video.memory[at];
            const uint8_t attribute = video.memory[(at + 1) & addressMask];
            const bool hidden = hideBlinking && (attribute & 0x80);
            const bool cursorHere = row == cursorRow && column == video.cursorColumn();
            const uint32_t look = character | uint32_t{attribute} << 8 | (hidden ? lookHidden : 0) |
                                  (cursorHere ? lookCursor : 0);
            if (look == looks[column]) {
                continue;
            }
            looks[column] = look;
            rowChanges.add(column);
            const uint8_t back = blinking ? (attribute >> 4) & 0x07 : attribute >> 4;
            dirty[count++] = Cell{palette_[attribute & 0x0F], palette_[back],
                                  cp437Font[hidden ? 0 : character].data(), column, cursorHere};
        }
        if (count == 0) {
            continue;
        }
        any = true;
        for (int y = rowStarts_[row]; y < rowStarts_[row + 1]; y++) {
            const Line line = lines_[y];
            changes_[y] = rowChanges;
            uint32_t* out = pixels_.data() + y * screenWidth;
            for (int i = 0; i < count; i++) {
                const Cell& cell = dirty[i];
                const uint8_t bits = cell.cursor && line.cursor ? 0xFF
                                     : line.fontRow >= 0        ? cell.glyph[line.fontRow]
                                                                : 0;
                paintGlyphLine(out + cell.column * 8, bits, cell.fg, cell.back);
            }
        }
    }
    hidingBlinking_ = hideBlinking;
    cursorRow_ = cursorRow;
    return any;
}

void renderScreen(const pc::VideoCard& video, bool blinkVisible, ScreenImage& image) {
    ScreenPainter painter(rgbaBytes);
    painter.paint(video, blinkVisible);
    std::memcpy(image.data(), painter.pixels(), image.size());
}

}  // namespace platform
