/*
 * Writes the video card's shown cells as text and the rendered screen as a picture, and reads the
 * text form back for checks. The writer and the parser share one fixed layout, a header line and
 * then five characters per cell, so a change to one needs the same change in the other. The parsed
 * dump keeps its cells in one row-by-row list, from which characters and lines are picked out.
 */
#include "platform/headless/screen_dump.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/headless/png_writer.h"
#include "platform/renderer.h"

namespace platform::headless {

namespace {

constexpr int columns = 80;

}  // namespace

std::string screenText(const pc::VideoCard& video) {
    const int rows = video.rowsShown();
    // Called text only with 25 rows shown; text mode with any other row count is reported as
    // lowres.
    std::string text = video.textMode() && rows == 25 ? "mode=text" : "mode=lowres";
    text += " rows=" + std::to_string(rows);
    // A cursor outside the shown area counts as hidden, so printed coordinates lie within the
    // dump.
    if (video.cursorRow() < rows && video.cursorColumn() < columns) {
        text += " cursor=" + std::to_string(video.cursorColumn()) + "," +
                std::to_string(video.cursorRow());
    } else {
        text += " cursor=hidden";
    }
    text += '\n';
    // A cell takes two bytes, the character and then its attribute.
    const size_t cellCount = pc::VideoCard::memorySize / 2;
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            const size_t cell = static_cast<size_t>(row) * columns + column;
            char hex[6];
            // More rows can be shown than memory has cells for; the rest are written as zeros, so
            // each row still has 80 cells.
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

// Stops at the right edge: from column 78 a length of 5 gives two characters. `row` must be below
// `rows` and `column` not negative.
std::string DumpedScreen::text(int column, int row, int length) const {
    std::string result;
    for (int i = 0; i < length && column + i < columns; i++) {
        result.push_back(static_cast<char>(character(column + i, row)));
    }
    return result;
}

std::string DumpedScreen::line(int row) const {
    std::string result = text(0, row, columns);
    // In a row of spaces only, find_last_not_of gives npos, and adding 1 wraps it to 0, so the
    // whole text is erased.
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

std::optional<DumpedScreen> parseScreenText(std::string_view text) {
    DumpedScreen screen;
    const size_t headerEnd = text.find('\n');
    const std::string_view header = text.substr(0, headerEnd);
    int cursorColumn = 0, cursorRow = 0;
    char mode[8] = {};
    char cursor[8] = {};
    const std::string headerText(header);
    // Tried with coordinates first. For "cursor=hidden" the %d fails and only two fields are read,
    // so the second form is tried. %7s leaves room for the closing zero in the 8-byte buffers.
    if (std::sscanf(headerText.c_str(), "mode=%7s rows=%d cursor=%d,%d", mode, &screen.rows,
                    &cursorColumn, &cursorRow) == 4) {
        screen.cursor = std::make_pair(cursorColumn, cursorRow);
    } else if (std::sscanf(headerText.c_str(), "mode=%7s rows=%d cursor=%7s", mode, &screen.rows,
                           cursor) != 3 ||
               std::string_view(cursor) != "hidden") {
        return std::nullopt;
    }
    screen.lowRes = std::string_view(mode) == "lowres";
    // Without a line end there is no body, and headerEnd + 1 would wrap to 0 and take the header
    // for cells.
    if (screen.rows <= 0 || headerEnd == std::string_view::npos) {
        return std::nullopt;
    }
    // Each row: 80 cells of four hex digits and a separator (a space, or the line end).
    const std::string_view body = text.substr(headerEnd + 1);
    // 80 cells of 5 characters are 400 a row, so a 25-row body must have exactly 10000.
    constexpr size_t rowLength = columns * 5;
    if (body.size() != rowLength * static_cast<size_t>(screen.rows)) {
        return std::nullopt;
    }
    for (size_t at = 0; at < body.size(); at += 5) {
        uint16_t cell = 0;
        const auto [end, ec] = std::from_chars(body.data() + at, body.data() + at + 4, cell, 16);
        // All four digits must be used: from_chars stops without an error at "41 7", and only the
        // end position shows it. "4107" gives character 41h with attribute 07h.
        if (ec != std::errc{} || end != body.data() + at + 4) {
            return std::nullopt;
        }
        screen.cells.push_back(cell);
    }
    return screen;
}

std::string writeScreenDump(const pc::VideoCard& video, bool blinkVisible,
                            const std::string& base) {
    // Binary mode keeps each line end a single character, which the parser's exact length check
    // relies on.
    const std::string textPath = base + ".txt";
    std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
    out << screenText(video);
    // Closed before the test, so that a failure in writing out the buffer is noticed too. The
    // picture is not attempted if the text failed.
    out.close();
    if (!out) {
        return "cannot write " + textPath;
    }
    // The picture is 640 x 400 x 4 bytes, about a million, so it is kept on the heap rather than
    // the stack.
    auto image = std::make_unique<ScreenImage>();
    renderScreen(video, blinkVisible, *image);
    return writePng(base + ".png", *image);
}

}  // namespace platform::headless
