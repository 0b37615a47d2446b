/*
 * Checks the play screen's drawing by reading back video memory and single pixels: the fixed
 * layout, the two tank views, their static, and the energy and shield bars. Expected cells are
 * worked out here apart from the drawing code, from a list of rectangles, the world's rows or low
 * memory. The base fixture allocates the world, builds the play tables and enters the
 * low-resolution mode before each test, and leaves that mode before the machine goes. The meter
 * tests build on it with a layout already drawn and a round state whose shown values carry over
 * from one update to the next.
 */
#include "screen/play_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pc/random.h"
#include "rounds/tank_images.h"
#include "screen/low_res.h"
#include "support/pc_fixture.h"
#include "world/world.h"

namespace {

struct Cell {
    uint8_t ch = 0, attribute = 0;
    bool operator==(const Cell&) const = default;
};
using Layout = std::array<std::array<Cell, 80>, 100>;

// The layout as its table lists it, painted rectangle by rectangle in the table's order.
Layout expectedLayout(uint8_t p) {
    // Later rectangles paint over earlier ones, so the order below is part of the expected result.
    Layout layout{};
    // Both ends of a rectangle are included. The attribute has the foreground in its low four bits
    // and the background in its high four: 7 on 8 gives 7 + 128 = 135.
    auto fill = [&](int left, int top, int right, int bottom, uint8_t ch, uint8_t fg, uint8_t bg) {
        for (int r = top; r <= bottom; r++) {
            for (int c = left; c <= right; c++) {
                layout[r][c] = {ch, static_cast<uint8_t>(fg + 16 * bg)};
            }
        }
    };
    fill(0, 0, 79, 99, 176, 1, 0);
    // The two view windows are 38 cells by 71 rows. Character 221 is the left half block, so each
    // cell shows two pixels side by side, foreground left and background right, and a view can be
    // drawn by changing attributes alone.
    fill(1, 2, 38, 72, 221, 0, 0);
    fill(41, 2, 78, 72, 221, 0, 0);
    for (int d : {0, 40}) {
        fill(3 + d, 74, 36 + d, 98, 221, p, p);
        fill(3 + d, 74, 36 + d, 74, 176, 7, p);
        fill(3 + d, 98, 36 + d, 98, 177, p, 0);
        // The side edges stop short of rows 74 and 98, which leaves the corners to the top and
        // bottom edges painted before them.
        for (int r = 75; r <= 97; r++) {
            fill(3 + d, r, 3 + d, r, 176, 7, p);
            fill(36 + d, r, 36 + d, r, 177, p, 0);
        }
        // Cells 12 to 32 are pixel columns 24 to 65, while a bar starts at pixel 22, so its first
        // two columns lie on the panel and not in this window.
        fill(12 + d, 79, 32 + d, 82, 221, 0, 0);
        fill(12 + d, 90, 32 + d, 93, 221, 0, 0);
        fill(9 + d, 77, 34 + d, 77, 176, 7, p);
        fill(9 + d, 88, 34 + d, 88, 176, 7, p);
        fill(9 + d, 84, 34 + d, 84, 177, p, 0);
        fill(9 + d, 95, 34 + d, 95, 177, p, 0);
        for (int r = 78; r <= 83; r++) {
            fill(9 + d, r, 9 + d, r, 176, 7, p);
            fill(34 + d, r, 34 + d, r, 177, p, 0);
        }
        for (int r = 89; r <= 94; r++) {
            fill(9 + d, r, 9 + d, r, 176, 7, p);
            fill(34 + d, r, 34 + d, r, 177, p, 0);
        }
    }
    return layout;
}

class PlayScreenTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
        rounds::buildPlayTables();
        screen::enterLowRes();
    }
    void TearDown() override {
        screen::leaveLowRes();  // the mode's record outlives the PC
        PcFixture::TearDown();
    }
    // Makes a new machine, so the mode has to be entered again and whatever was drawn before must
    // be drawn anew.
    void useAdapter(pc::AdapterCode adapter) {
        makePc(pc::PcConfig{.adapter = adapter});
        screen::enterLowRes();
    }
    Cell cell(int column, int row) const { return {charAt(column, row), attrAt(column, row)}; }
    // A six-pixel-wide letter as rows of '#' (colour) and '.' (panel).
    void expectLetter(int x, int y, uint8_t colour, uint8_t panel,
                      const std::vector<std::string>& rows) {
        for (size_t r = 0; r < rows.size(); r++) {
            for (int j = 0; j < 6; j++) {
                const uint8_t pixel =
                    screen::readPixel(static_cast<uint8_t>(x + j), static_cast<uint8_t>(y + r));
                EXPECT_EQ(pixel, rows[r][j] == '#' ? colour : panel) << x + j << "," << y + r;
            }
        }
    }
    uint8_t* memory() { return machine->videoMemory(); }
};

TEST_F(PlayScreenTest, PanelColourByAdapter) {
    const struct {
        pc::AdapterCode adapter;
        uint8_t colour;
    } cases[] = {{1, 8}, {2, 13}, {3, 8}, {4, 8}, {8, 8}, {9, 13}};
    for (const auto& c : cases) {
        useAdapter(c.adapter);
        EXPECT_EQ(screen::panelColor(), c.colour) << "adapter " << c.adapter;
    }
}

TEST_F(PlayScreenTest, LayoutCellByCellForBothPanelColours) {
    for (pc::AdapterCode adapter : {pc::adapterVga, pc::adapterCga}) {
        useAdapter(adapter);
        const uint8_t p = screen::panelColor();
        screen::drawPlayScreen();
        const Layout expected = expectedLayout(p);
        for (int row = 0; row < 100; row++) {
            for (int column = 0; column < 80; column++) {
                // The letters are plotted over panel cells 5..7 and 45..47; checked below.
                const bool label = (row >= 79 && row <= 83) || (row >= 90 && row <= 94);
                // The letters start at pixels 10 and 90 and are six wide, so they fill cells 5 to
                // 7 and 45 to 47. Plotting changes only attributes there, so the character must
                // still be 221.
                const bool labelColumn =
                    (column >= 5 && column <= 7) || (column >= 45 && column <= 47);
                if (label && labelColumn) {
                    EXPECT_EQ(charAt(column, row), 221);
                    continue;
                }
                ASSERT_EQ(cell(column, row), expected[row][column])
                    << "adapter " << adapter << " cell " << column << "," << row;
            }
        }
        for (int x : {10, 90}) {
            expectLetter(x, 79, 14, p, {"######", "#.....", "######", "#.....", "######"});
            expectLetter(x, 90, 11, p, {"######", "#.....", "######", ".....#", "######"});
        }
    }
}

// A World whose every byte tells its place, and a tank drawn into it at even and odd x.
TEST_F(PlayScreenTest, ViewCopiesTheWindowAroundTheTank) {
    // Neighbouring bytes differ by 3 and neighbouring rows by 5, so a window copied one place off
    // shows up.
    for (int y = 0; y < world::worldHeight; y++) {
        for (int i = 0; i < world::worldRowBytes; i++) {
            world::worldRows[y][i] = static_cast<uint8_t>(i * 3 + y * 5);
        }
    }
    screen::drawPlayScreen();
    // A copy of all 100 rows of 160 bytes, against which the cells outside the view are compared.
    const std::vector<uint8_t> layout(memory(), memory() + 16000);
    for (int16_t tankX : {300, 301}) {
        const int16_t tankY = 200;
        rounds::drawTank(tankX, tankY, 2, 2);  // Green, east: the centre cell is barrel, 14
        // A world byte holds two pixels, so both 300 and 301 give 150 - 19 = 131. The window then
        // starts at pixel 262, which puts the tank's centre at 38 or 39.
        const auto byteColumn = static_cast<int16_t>(tankX / 2 - 19);
        const auto row = static_cast<int16_t>(tankY - 38);
        screen::drawView(byteColumn, row, screen::viewCellOffset[2], false);

        for (int line = 0; line < 71; line++) {
            for (int i = 0; i < 38; i++) {
                ASSERT_EQ(attrAt(41 + i, 2 + line), world::worldRows[row + line][byteColumn + i])
                    << "x " << tankX << " line " << line << " cell " << i;
            }
        }
        // The centre lands in view row 38 and view column 38 (even x) or 39 (odd x).
        const int viewColumn = tankX % 2 == 0 ? 38 : 39;
        // Green's view begins at cell 41, pixel 82, and at row 2.
        EXPECT_EQ(screen::readPixel(static_cast<uint8_t>(82 + viewColumn), 2 + 38), 14);
        EXPECT_EQ(screen::readPixel(static_cast<uint8_t>(82 + viewColumn + 3), 2 + 38), 14);
        rounds::drawTank(tankX, tankY, 4, 2);

        // Nothing outside the attribute bytes of Green's view changed.
        for (size_t offset = 0; offset < layout.size(); offset++) {
            const int r = static_cast<int>(offset / 160);
            const int c = static_cast<int>(offset % 160) / 2;
            // Odd offsets are attributes. Offset 403, for example, is row 2, cell 41: the first
            // attribute of Green's view.
            const bool inView = offset % 2 == 1 && r >= 2 && r <= 72 && c >= 41 && c <= 78;
            if (!inView) {
                ASSERT_EQ(memory()[offset], layout[offset]) << "offset " << offset;
            }
        }
    }
}

TEST_F(PlayScreenTest, StaticShowsLowMemoryThenTheWorldAgain) {
    screen::drawPlayScreen();
    const uint8_t* noise = machine->lowMemory();
    // Seeds whose first draw starts low and late enough for the last lines to wrap.
    std::vector<uint64_t> seeds = {7};
    for (uint64_t seed = 1; seeds.size() < 2; seed++) {
        pc::seedRandom(seed);
        // The last byte shown lies 70 * 512 + 37 after the start, so a start above 29658 runs past
        // 65535 and has to wrap.
        if (pc::random(30000) > 65536 - 70 * 512 - 38) {
            seeds.push_back(seed);
        }
    }
    for (uint64_t seed : seeds) {
        pc::seedRandom(seed);
        const int start = pc::random(30000);
        // Seeding again makes drawView draw the same number that was just taken as start.
        pc::seedRandom(seed);
        screen::drawView(100, 100, screen::viewCellOffset[1], true);
        for (int line = 0; line < 71; line++) {
            for (int i = 0; i < 38; i++) {
                // Each line of static begins 512 bytes after the one above it, wrapping at 64 KB.
                ASSERT_EQ(attrAt(1 + i, 2 + line), noise[(start + line * 512 + i) % 65536])
                    << "start " << start << " line " << line;
                ASSERT_EQ(charAt(1 + i, 2 + line), 221);
            }
        }
    }
    screen::drawView(100, 100, screen::viewCellOffset[1], false);
    for (int line = 0; line < 71; line++) {
        for (int i = 0; i < 38; i++) {
            ASSERT_EQ(attrAt(1 + i, 2 + line), world::worldRows[100 + line][100 + i]);
        }
    }
}

class MeterTest : public PlayScreenTest {
  protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        screen::drawPlayScreen();
    }
    // A bar of `length` columns from x0 + 1 on, four pixels high, and nothing lit beyond it.
    void expectBar(int player, int meter, int length) {
        // The bar's first column is x0 + 1: pixel 22 for Blue and 102 for Green.
        const int x0 = player == 1 ? 21 : 101;
        const int top = meter == 1 ? 79 : 90;
        const uint8_t colour = meter == 1 ? 14 : 11;
        for (int i = 1; i <= 44; i++) {
            for (int y = top; y <= top + 3; y++) {
                const bool lit = screen::readPixel(static_cast<uint8_t>(x0 + i),
                                                   static_cast<uint8_t>(y)) == colour;
                // Unlit columns are checked as well, so a bar that failed to shrink is caught.
                EXPECT_EQ(lit, i <= length)
                    << "player " << player << " meter " << meter << " column " << i << " row " << y;
            }
        }
    }
    rounds::RoundState state;
};

TEST_F(MeterTest, BarsGrowAndShrinkByColumns) {
    const struct {
        int16_t value;
        int length;
    } steps[] = {{11400, 44}, {11264, 44}, {5000, 19}, {511, 1}, {256, 1}, {255, 0}, {9000, 35}};
    for (int player = 1; player <= 2; player++) {
        for (int meter = 1; meter <= 2; meter++) {
            // A bar's length is the value divided by 256, rounded down: 5000 gives 19 and 255
            // gives 0. The state isn't reset between steps, so each one grows or shrinks the bar
            // left by the one before.
            for (const auto& step : steps) {
                (meter == 1 ? state.energy : state.shield)[player] = step.value;
                screen::updateMeter(state, player, meter);
                SCOPED_TRACE(step.value);
                expectBar(player, meter, step.length);
                EXPECT_EQ((meter == 1 ? state.energyShown : state.shieldShown)[player], step.value);
            }
        }
    }
}

TEST_F(MeterTest, RedrawsOnlyTheColumnsThatChange) {
    const uint8_t panel = screen::panelColor();
    EXPECT_EQ(screen::readPixel(22, 80), panel);
    // Ten columns, pixels 22 to 31.
    state.energy[1] = 10 * 256;
    screen::updateMeter(state, 1, 1);
    // Mark column 10 and 20: growing from 10 plots column 10 again; 20 lies beyond the new end.
    screen::plotPixel(31, 79, 5);
    screen::plotPixel(41, 79, 5);
    state.energy[1] = 15 * 256;
    screen::updateMeter(state, 1, 1);
    EXPECT_EQ(screen::readPixel(31, 79), 14);
    EXPECT_EQ(screen::readPixel(41, 79), 5);

    // Same high byte: nothing is plotted by the step, and the shown value is left alone.
    state.energy[1] = 15 * 256 + 200;
    // Pixel 30 is column 9, inside the lit bar, so the mark survives only if nothing is plotted
    // there.
    screen::plotPixel(30, 79, 5);
    screen::stepEnergyMeters(state);  // meterPhase 2 -> 1: Blue
    EXPECT_EQ(state.meterPhase, 1);
    // The energy is now 4040, but the shown value stays at 3840, since both stand for 15 columns.
    EXPECT_EQ(state.energyShown[1], 15 * 256);
    EXPECT_EQ(screen::readPixel(30, 79), 5);

    // Emptying the bar turns columns 1 and 2 black on the panel, left of the window.
    state.energy[1] = 0;
    screen::updateMeter(state, 1, 1);
    EXPECT_EQ(screen::readPixel(22, 80), 0);
    EXPECT_EQ(screen::readPixel(23, 80), 0);
    // Pixel 21 lies just before the bar's first column and must keep the panel's colour.
    EXPECT_EQ(screen::readPixel(21, 80), panel);
}

TEST_F(MeterTest, EnergyMetersTakeTurnsFromBlue) {
    // Entry 0 belongs to no player; Blue is 1 and Green 2.
    state.energy = {0, 11400, 11400};
    state.meterPhase = 2;
    screen::stepEnergyMeters(state);
    expectBar(1, 1, 44);
    expectBar(2, 1, 0);
    screen::stepEnergyMeters(state);
    // Two steps make a full round, after which it is Blue's turn again.
    EXPECT_EQ(state.meterPhase, 2);
    expectBar(2, 1, 44);
    state.energy[2] = 256;
    screen::stepEnergyMeters(state);  // Blue's turn: Green's change waits a frame
    expectBar(2, 1, 44);
    screen::stepEnergyMeters(state);
    expectBar(2, 1, 1);
}

}  // namespace
