// Screen dumps: the cells of the shown rows as text, and the rendered picture as PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/video_card.h"

namespace platform::headless {

// A first line "mode=text rows=25 cursor=hidden" (or mode=lowres, cursor=C,R with 0-based
// column and row when the cursor stands on a shown row), then one line per shown row: its 80
// cells as four upper-case hex digits each (character, then attribute), one space apart.
std::string screenText(const pc::VideoCard& video);

// Writes `base`.txt and `base`.png; returns an error message, or empty on success.
std::string writeScreenDump(const pc::VideoCard& video, bool blinkVisible, const std::string& base);

// A dump read back, for checks on its cells. Columns and rows count from 0.
struct DumpedScreen {
    bool lowRes = false;
    int rows = 0;
    std::optional<std::pair<int, int>> cursor;  // column, row
    std::vector<uint16_t> cells;                // character << 8 | attribute, row by row

    uint8_t character(int column, int row) const { return cells[row * 80 + column] >> 8; }
    uint8_t attribute(int column, int row) const { return cells[row * 80 + column] & 0xFF; }
    // `length` characters of a row from `column`.
    std::string text(int column, int row, int length) const;
    // The whole row with trailing spaces removed.
    std::string line(int row) const;
};

// Reads what screenText wrote; nullopt when the text is not such a dump.
std::optional<DumpedScreen> parseScreenText(std::string_view text);

}  // namespace platform::headless
