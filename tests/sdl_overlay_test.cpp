// Where the window may put a network game's line at the top of the picture: only over what shows
// nothing, on every adapter's rows.
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/video_card.h"
#include "platform/sdl/overlay.h"

namespace {

using platform::sdl::coversNothing;
using platform::sdl::topArea;

TEST(SdlOverlay, TheBannerStandsOnlyWhereTheScreenShowsNothing) {
    platform::sdl::Overlay banner;
    banner.top = "Network game with 192.168.100.200: you play Green";
    const platform::sdl::OverlayArea area = topArea(banner);
    struct Case {
        const char* what;
        int row, column;
        uint8_t character, attribute;
        bool free;
    };
    // Position and content both count. The fourth row and the column just left of the banner lie
    // outside its area, so text there is no obstacle. Inside it a thin frame line may be covered
    // but a shade may not, and a space with attribute 0x70 shows its grey background where 0x07
    // shows nothing.
    const Case cases[] = {
        {"an empty screen", 0, 0, ' ', 0x07, true},
        {"a heading on the first row", 0, 36, 'I', 0x0E, false},
        {"text at the banner's left end on the second row", 1, area.x / 8, 'x', 0x07, false},
        {"text just left of the banner", 0, area.x / 8 - 1, 'x', 0x07, true},
        {"a frame's line down the middle", 1, 40, 0xB3, 0x08, true},
        {"a shade of the World's picture", 0, 40, 0xB0, 0x01, false},
        {"a grey ground without text", 0, 40, ' ', 0x70, false},
        {"the title's name on the fourth row", 3, 36, 'Z', 0x0C, true},
    };
    for (const pc::AdapterCode adapter : {pc::adapterVga, pc::adapterEga, pc::adapterCga}) {
        for (const Case& c : cases) {
            // A new card each time, so the one cell written below is all that differs between
            // cases.
            pc::VideoCard video(adapter);
            video.setMode(3);
            // Two bytes per cell, character then attribute, 80 cells per row: row 3, column 36 is
            // (240 + 36) * 2 = 552.
            const size_t at = (static_cast<size_t>(c.row) * 80 + c.column) * 2;
            video.memory[at] = c.character;
            video.memory[at + 1] = c.attribute;
            EXPECT_EQ(coversNothing(area, video), c.free) << c.what << ", adapter " << int(adapter);
        }
    }
}

}  // namespace
