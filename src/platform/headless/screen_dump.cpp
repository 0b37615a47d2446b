#include "platform/headless/screen_dump.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/headless/png_writer.h"
#include "platform/renderer.h"

namespace platform::headless {

namespace {

constexpr int columns = 80;

}  // namespace

std::string screenText(const VideoCard& video) {
    const int rows = video.rowsShown();
    std::string text = video.textMode() && rows == 25 ? "mode=text" : "mode=lowres";
    text += " rows=" + std::to_string(rows);
    if (video.cursorRow() < rows && video.cursorColumn() < columns) {
        text += " cursor=" + std::to_string(video.cursorColumn()) + "," +
                std::to_string(video.cursorRow());
    } else {
        text += " cursor=hidden";
    }
    text += '\n';
    const size_t cellCount = VideoCard::memorySize / 2;
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            const size_t cell = static_cast<size_t>(row) * columns + column;
            char hex[6];
            if (cell < cellCount) {
                std::snprintf(hex, sizeof hex, "%02X%02X", video.memory[cell * 2],
                              video.memory[cell * 2 + 1]);
            } else {
                std::snprintf(hex, sizeof hex, "0000");  // past the end of video memory
            }
            if (column > 0) {
                text += ' ';
            }
            text += hex;
        }
        text += '\n';
    }
    return text;
}

std::string writeScreenDump(const VideoCard& video, bool blinkVisible, const std::string& base) {
    const std::string textPath = base + ".txt";
    std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
    out << screenText(video);
    out.close();
    if (!out) {
        return "cannot write " + textPath;
    }
    auto image = std::make_unique<ScreenImage>();
    renderScreen(video, blinkVisible, *image);
    return writePng(base + ".png", *image);
}

}  // namespace platform::headless
