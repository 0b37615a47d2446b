#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "pc/pc.h"

namespace {

using pc::DacColor;
using pc::VideoCard;
using platform::ScreenImage;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb eight(DacColor c) {
    auto up = [](int v) { return (v * 255 + 31) / 63; };
    return {up(c.red), up(c.green), up(c.blue)};
}

class RendererTest : public ::testing::Test {
  protected:
    // A card as the game leaves it after setting text mode 3 on `adapter`.
    VideoCard& card(pc::AdapterCode adapter) {
        video = std::make_unique<VideoCard>(adapter);
        return *video;
    }
    void crtc(uint8_t index, uint8_t value) {
        video->writeCrtcIndex(index);
        video->writeCrtcData(value);
    }
    void cell(int column, int row, uint8_t character, uint8_t attribute) {
        video->memory[(row * 80 + column) * 2] = character;
        video->memory[(row * 80 + column) * 2 + 1] = attribute;
    }
    void render(bool blinkVisible = true) { platform::renderScreen(*video, blinkVisible, *image); }
    Rgb at(int x, int y) const {
        const uint8_t* p = image->data() + (y * platform::screenWidth + x) * 4;
        EXPECT_EQ(p[3], 255);
        return {p[0], p[1], p[2]};
    }
    Rgb standard(int i) const { return eight(pc::standardColours[i]); }
    // The colours of the 8 pixels of one picture line of a cell.
    uint8_t bitsAt(int column, int y, Rgb fg) const {
        uint8_t bits = 0;
        for (int i = 0; i < 8; i++) {
            bits = static_cast<uint8_t>(bits << 1 | (at(column * 8 + i, y) == fg ? 1 : 0));
        }
        return bits;
    }

    std::unique_ptr<VideoCard> video;
    std::unique_ptr<ScreenImage> image = std::make_unique<ScreenImage>();
};

TEST(Cp437Font, GlyphsFromTheFontsAndDrawnBlocks) {
    const auto& font = platform::cp437Font;
    const std::array<uint8_t, 16> letterA = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                             0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(font['A'], letterA);
    for (int row = 0; row < 16; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(font[0xB3][row], 0x18);  // │ runs through the whole cell
        EXPECT_EQ(font[176][row], row % 2 ? 0x44 : 0x11);
        EXPECT_EQ(font[177][row], row % 2 ? 0xAA : 0x55);
        EXPECT_EQ(font[178][row], row % 2 ? 0x77 : 0xDD);
        EXPECT_EQ(font[219][row], 0xFF);
        EXPECT_EQ(font[220][row], row < 8 ? 0x00 : 0xFF);
        EXPECT_EQ(font[221][row], 0xF0);
        EXPECT_EQ(font[222][row], 0x0F);
        EXPECT_EQ(font[223][row], row < 8 ? 0xFF : 0x00);
    }
    // Blank exactly where code page 437 is blank; every other character has a glyph.
    for (int code = 0; code < 256; code++) {
        int bits = 0;
        for (uint8_t row : font[code]) {
            bits |= row;
        }
        const bool blank = code == 0 || code == 32 || code == 255;
        EXPECT_EQ(bits == 0, blank) << "character " << code;
    }
}

TEST_F(RendererTest, TextCellOnVga) {
    card(pc::adapterVga);
    cell(0, 0, 'A', 0x1E);  // yellow on blue
    cell(79, 24, 'A', 0x4F);
    render();
    EXPECT_EQ(at(1, 4), standard(14));  // row 4 of 'A' is 01101100
    EXPECT_EQ(at(0, 4), standard(1));
    EXPECT_EQ(bitsAt(0, 7, standard(14)), 0xFE);
    EXPECT_EQ(bitsAt(79, 24 * 16 + 7, standard(15)), 0xFE);
    EXPECT_EQ(at(8, 0), standard(0));
    EXPECT_EQ(at(12, 20), standard(0));  // a grey space on black after the mode set
}

TEST_F(RendererTest, LowResCellsAreFourLinesOfTheGlyphTop) {
    card(pc::adapterVga);
    crtc(9, 3);
    video->setBlinkingViaBios(false);
    ASSERT_EQ(video->rowsShown(), 100);
    cell(0, 1, 221, 0x4A);   // left half block: light green | red
    cell(1, 99, 176, 0x12);  // light shade: green over blue
    cell(2, 50, 0, 0xC3);    // character 0 shows the (bright) background only
    render();
    for (int y = 4; y < 8; y++) {
        EXPECT_EQ(bitsAt(0, y, standard(10)), 0xF0) << y;
        EXPECT_EQ(at(7, y), standard(4)) << y;
    }
    EXPECT_EQ(at(0, 3), standard(0));  // row 0 is a grey space on black: black here
    EXPECT_EQ(at(0, 8), standard(0));
    const uint8_t shade[4] = {0x11, 0x44, 0x11, 0x44};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(bitsAt(1, 396 + i, standard(2)), shade[i]);
        EXPECT_EQ(at(8, 396 + i), shade[i] & 0x80 ? standard(2) : standard(1));
    }
    for (int x = 16; x < 24; x++) {
        EXPECT_EQ(at(x, 201), standard(12));
    }
}

TEST_F(RendererTest, BlinkHidesTheForegroundOrBrightensTheBackground) {
    card(pc::adapterVga);
    cell(0, 0, 219, 0x9E);  // full block, yellow on blue, bit 7 set
    render(true);
    EXPECT_EQ(at(3, 5), standard(14));
    render(false);
    EXPECT_EQ(at(3, 5), standard(1));
    EXPECT_TRUE(platform::blinkMatters(*video));

    video->setBlinkingViaBios(false);  // bit 7 now means background 9
    cell(1, 0, 'A', 0x9E);
    render(false);
    EXPECT_EQ(at(3, 5), standard(14));
    EXPECT_EQ(at(10, 5), standard(9));  // row 5 of 'A' is 11000110
    video->setCursor(51, 0);            // parked
    EXPECT_FALSE(platform::blinkMatters(*video));
    EXPECT_GT(platform::nextBlinkChange(1000), 1000u);
    EXPECT_NE(platform::blinkVisibleAt(0), platform::blinkVisibleAt(platform::nextBlinkChange(0)));
}

TEST_F(RendererTest, DacColoursOnVgaStandardColoursOnEga) {
    for (pc::AdapterCode adapter : {pc::adapterVga, pc::adapterEga}) {
        SCOPED_TRACE(adapter);
        card(adapter);
        video->setDacRegister(56, 46, 22, 1);  // colour 8's register on the VGA
        cell(0, 0, 219, 0x08);
        render();
        const Rgb expected = adapter == pc::adapterVga ? Rgb{186, 89, 4} : standard(8);
        EXPECT_EQ(at(4, 6), expected);
    }
}

TEST_F(RendererTest, CursorOnShownRowsOnly) {
    card(pc::adapterVga);
    cell(5, 2, ' ', 0x0C);
    video->setCursor(2, 5);
    render(true);
    EXPECT_EQ(at(5 * 8, 2 * 16 + 13), standard(12));
    EXPECT_EQ(at(5 * 8 + 7, 2 * 16 + 14), standard(12));
    EXPECT_EQ(at(5 * 8, 2 * 16 + 12), standard(0));
    render(false);
    EXPECT_EQ(at(5 * 8, 2 * 16 + 13), standard(0));
    for (uint8_t row : {25, 51}) {
        video->setCursor(row, 5);
        EXPECT_FALSE(platform::blinkMatters(*video));
    }
}

// Rows of four scan lines end above the cursor's first line, so the low-resolution picture shows
// no cursor even where it is parked on a shown row.
TEST_F(RendererTest, NoCursorInRowsShorterThanItsStartLine) {
    card(pc::adapterVga);
    crtc(9, 3);
    cell(0, 35, 221, 0x0C);
    video->setCursor(35, 0);
    EXPECT_FALSE(platform::blinkMatters(*video));
    render(true);
    for (int y = 35 * 4; y < 36 * 4; y++) {
        EXPECT_EQ(bitsAt(0, y, standard(12)), 0xF0) << "line " << y;
    }
}

TEST_F(RendererTest, DisplayOffOrGraphicsModeIsBlack) {
    card(pc::adapterCga);
    cell(0, 0, 219, 0x0F);
    video->writeModeControl(0x01);  // display off
    render();
    EXPECT_EQ(at(2, 2), standard(0));
    card(pc::adapterVga);
    video->setMode(4);
    cell(0, 0, 219, 0x0F);
    render();
    EXPECT_EQ(at(2, 2), standard(0));
}

TEST_F(RendererTest, OtherFramesScaledToFourHundredLines) {
    // CGA: 200 lines, double-scanned; text rows show the whole 16-line glyph.
    card(pc::adapterCga);
    cell(0, 1, 'A', 0x07);
    render();
    EXPECT_EQ(bitsAt(0, 16 + 7, standard(7)), 0xFE);
    // CGA low-resolution rows of 2 lines are 4 picture lines, as on the VGA.
    crtc(4, 127);
    crtc(6, 100);
    crtc(7, 112);
    crtc(9, 1);
    cell(0, 99, 221, 0x09);
    render();
    EXPECT_EQ(bitsAt(0, 396, standard(9)), 0xF0);
    EXPECT_EQ(bitsAt(0, 399, standard(9)), 0xF0);
    // EGA: 350 lines of 25 rows of 14; the last row reaches the bottom.
    card(pc::adapterEga);
    cell(0, 24, 219, 0x0E);
    render();
    EXPECT_EQ(at(0, 399), standard(14));
    EXPECT_EQ(at(0, 24 * 16 - 2), standard(0));
    // EGA low resolution: rows of 3 lines; 116 whole rows, the rest black.
    crtc(9, 2);
    cell(0, 0, 221, 0x0E);
    cell(0, 115, ' ', 0x40);
    render();
    EXPECT_EQ(at(0, 3), standard(14));
    EXPECT_EQ(at(0, 4), standard(0));  // row 1: a space
    EXPECT_EQ(at(0, 397), standard(4));
    EXPECT_EQ(at(0, 398), standard(0));
    EXPECT_EQ(at(0, 399), standard(0));
}

// A painter kept across many changes shows what a fresh render shows, and names every cell of
// every line that differs from its last paint (and none when nothing changed).
TEST(ScreenPainter, RepaintsOnlyWhatChangedAndEndsWithTheWholePicture) {
    // Not the byte order of ScreenImage, so a mix-up of formats shows.
    constexpr platform::PixelFormat format{16, 8, 0, 0};
    auto toFormat = [&](const ScreenImage& image, int i) {
        const uint8_t* p = image.data() + i * 4;
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    };
    for (pc::AdapterCode adapter : {pc::adapterVga, pc::adapterEga, pc::adapterCga}) {
        SCOPED_TRACE(adapter);
        VideoCard video(adapter);
        platform::ScreenPainter painter(format);
        auto fresh = std::make_unique<ScreenImage>();
        std::vector<uint32_t> before(platform::screenWidth * platform::screenHeight);
        uint32_t seed = 12345;
        auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (uint32_t i = 0; i < 100 * 160; i++) {
            video.memory[i] = static_cast<uint8_t>(next(256));
        }
        for (int step = 0; step < 300; step++) {
            SCOPED_TRACE(step);
            bool blink = step % 3 != 0;
            switch (next(10)) {
                case 0:  // low resolution and back
                    video.writeCrtcIndex(9);
                    video.writeCrtcData(static_cast<uint8_t>(next(2) ? 15 : 3));
                    break;
                case 1:
                    video.setCursor(static_cast<uint8_t>(next(30)), static_cast<uint8_t>(next(82)));
                    break;
                case 2:
                    video.setBlinkingViaBios(next(2) == 0);
                    break;
                case 3:
                    video.setDacRegister(static_cast<uint16_t>(next(64)), 63, 20, 5);
                    break;
                case 4:
                    video.writeModeControl(next(4) ? 0x29 : 0x21);  // display on or off
                    break;
                case 5:
                    break;  // nothing but maybe the blink phase
                default:
                    for (int n = 0; n < 1 + static_cast<int>(next(40)); n++) {
                        video.memory[next(100 * 160)] = static_cast<uint8_t>(next(256));
                    }
            }
            std::copy_n(painter.pixels(), before.size(), before.begin());
            const bool changed = painter.paint(video, blink);
            platform::renderScreen(video, blink, *fresh);
            bool anyDiffers = false;
            for (int y = 0; y < platform::screenHeight; y++) {
                for (int x = 0; x < platform::screenWidth; x++) {
                    const int i = y * platform::screenWidth + x;
                    ASSERT_EQ(painter.pixels()[i], toFormat(*fresh, i)) << x << "," << y;
                    if (painter.pixels()[i] != before[i]) {
                        anyDiffers = true;
                        ASSERT_TRUE(painter.changes()[y].has(x / platform::cellWidth))
                            << x << "," << y;
                    }
                }
            }
            EXPECT_TRUE(changed || !anyDiffers);
        }
        painter.paint(video, true);
        EXPECT_FALSE(painter.paint(video, true));
        EXPECT_TRUE(std::none_of(painter.changes().begin(), painter.changes().end(),
                                 [](const platform::ChangedCells& c) { return c.any(); }));
    }
}

}  // namespace
