// Screen dumps of the headless runner: the text format and the PNG picture.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/headless/png_writer.h"
#include "platform/headless/screen_dump.h"
#include "platform/renderer.h"
#include "support/pc_fixture.h"

namespace platform::headless {
namespace {

// Tests set video memory and the cursor directly on the fixture's machine, then check the text or
// picture made from them.
class HeadlessDump : public testing_support::PcFixture {
  protected:
    // Splits the dump at its newlines. A final newline adds no empty entry, because getline finds
    // nothing after it, so the size is one header line plus the screen rows.
    std::vector<std::string> lines() {
        std::vector<std::string> result;
        std::istringstream in(screenText(machine->video()));
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }
    // Port 0x3D4 selects the CRTC register and 0x3D5 then takes its value, so the two writes must
    // keep this order. Register 9 holds the row height less one: 3 means 4 scan lines.
    void setMaxScanLine(uint8_t value) {
        machine->out(0x3D4, 9);
        machine->out(0x3D5, value);
    }
};

TEST_F(HeadlessDump, TextModeRowsAreEightyHexCellsCharacterThenAttribute) {
    machine->videoMemory()[0] = 'A';
    machine->videoMemory()[1] = 0x1F;
    // The last cell of the screen: row 24, column 79 is cell 1999, so its character is byte 3998
    // and its attribute byte 3999.
    machine->videoMemory()[(24 * 80 + 79) * 2] = 0xB3;
    machine->videoMemory()[(24 * 80 + 79) * 2 + 1] = 0x8C;
    machine->video().setCursor(24, 79);
    const std::vector<std::string> text = lines();
    ASSERT_EQ(text.size(), 26u);
    EXPECT_EQ(text[0], "mode=text rows=25 cursor=79,24");
    // Eighty cells of four hex digits with a space between neighbours: 80 * 5 - 1 = 399
    // characters.
    EXPECT_EQ(text[1].size(), 80u * 5 - 1);
    EXPECT_EQ(text[1].substr(0, 10), "411F 2007 ");
    EXPECT_EQ(text[25].substr(text[25].size() - 9), "2007 B38C");
}

TEST_F(HeadlessDump, CursorOffTheShownRowsIsHidden) {
    machine->video().setCursor(51, 0);  // where the menu parks it
    EXPECT_EQ(lines()[0], "mode=text rows=25 cursor=hidden");
    // Columns run from 0 to 79, so 80 is the first one off the screen although row 3 is shown.
    machine->video().setCursor(3, 80);
    EXPECT_EQ(lines()[0], "mode=text rows=25 cursor=hidden");
}

TEST_F(HeadlessDump, LowResolutionModeShowsAHundredRows) {
    setMaxScanLine(3);  // four scan lines per row on the VGA's 400
    // Row 51 hides the cursor in text mode but lies within the hundred rows here, so the header
    // gives its place.
    machine->video().setCursor(51, 0);
    const std::vector<std::string> text = lines();
    ASSERT_EQ(text.size(), 101u);
    EXPECT_EQ(text[0], "mode=lowres rows=100 cursor=0,51");
}

TEST_F(HeadlessDump, ParsedDumpGivesBackCellsAndCursor) {
    const std::string word = "ZIRKOVAD";
    for (size_t i = 0; i < word.size(); i++) {
        machine->videoMemory()[(3 * 80 + 33 + i) * 2] = static_cast<uint8_t>(word[i]);
        machine->videoMemory()[(3 * 80 + 33 + i) * 2 + 1] = 0x0C;
    }
    machine->video().setCursor(2, 5);
    const std::optional<DumpedScreen> screen = parseScreenText(screenText(machine->video()));
    ASSERT_TRUE(screen.has_value());
    EXPECT_FALSE(screen->lowRes);
    EXPECT_EQ(screen->rows, 25);
    // setCursor takes the row first, while the dump's pair has the column first.
    EXPECT_EQ(screen->cursor, std::make_pair(5, 2));
    EXPECT_EQ(screen->text(33, 3, 8), word);
    // The blank cells after the word are dropped from the line; those before it are kept.
    EXPECT_EQ(screen->line(3), std::string(33, ' ') + word);
    EXPECT_EQ(screen->attribute(33, 3), 0x0C);
    EXPECT_FALSE(parseScreenText("mode=text rows=25 cursor=hidden\n2007\n").has_value());
    EXPECT_FALSE(parseScreenText("hello").has_value());
}

// Reads a PNG back as 8-bit RGBA.
std::vector<uint8_t> readPng(const std::string& path, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        // An empty result means failure, and width and height then stay as the caller set them.
        return {};
    }
    // The format is chosen after the header is read and before the buffer is sized, because
    // PNG_IMAGE_SIZE depends on width, height and format: 640 * 400 * 4 = 1,024,000 bytes for a
    // screen.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {};
    }
    width = image.width;
    height = image.height;
    return pixels;
}

TEST_F(HeadlessDump, WritesTheTextAndTheRenderedPictureAsPng) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "headless_dump_test";
    std::filesystem::create_directories(dir);
    machine->videoMemory()[0] = 0xDB;  // a full block in bright white on blue
    machine->videoMemory()[1] = 0x1F;
    const std::string base = (dir / "screen").string();
    ASSERT_EQ(writeScreenDump(machine->video(), true, base), "");

    std::ifstream text(base + ".txt");
    std::stringstream read;
    read << text.rdbuf();
    EXPECT_EQ(read.str(), screenText(machine->video()));

    png_uint_32 width = 0, height = 0;
    const std::vector<uint8_t> pixels = readPng(base + ".png", width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 400u);
    auto expected = std::make_unique<ScreenImage>();
    renderScreen(machine->video(), true, *expected);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected->begin()));
}

TEST_F(HeadlessDump, AnUnwritablePlaceGivesAClearMessage) {
    const std::string base = "/nonexistent-dir-for-zirkovad/screen";
    const std::string message = writeScreenDump(machine->video(), true, base);
    EXPECT_NE(message.find("cannot write /nonexistent-dir-for-zirkovad/screen.txt"),
              std::string::npos)
        << message;
    auto image = std::make_unique<ScreenImage>();
    EXPECT_NE(writePng(base + ".png", *image).find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace platform::headless
