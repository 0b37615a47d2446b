/*
 * Runs the 160 by 100 pixel mode, which is built on text memory, on an emulated PC and checks what
 * it leaves in video memory, the CRT controller registers and the palette. The tests enter the
 * mode before they plot, because entering clears the buffer and gives a known start. Pixels go in
 * through plotPixel and are checked through readPixel or straight in memory. Entering sets the
 * flag in screen::lowRes and leaving clears it.
 */
#include "screen/low_res.h"

#include "support/pc_fixture.h"

namespace {

class LowResTest : public testing_support::PcFixture {
  protected:
    uint8_t* memory() { return machine->videoMemory(); }
};

TEST_F(LowResTest, PixelsAreNibblesOfAttributeBytes) {
    screen::enterLowRes();
    // Pixels 0 and 1 share attribute byte 1: odd x is the high nibble, even x the low one. From
    // 3Ah, colour 5 gives 5Ah at x = 1 and 35h at x = 0, so the neighbour must survive.
    memory()[1] = 0x3A;
    screen::plotPixel(1, 0, 5);
    EXPECT_EQ(memory()[1], 0x5A);
    memory()[1] = 0x3A;
    screen::plotPixel(0, 0, 5);
    EXPECT_EQ(memory()[1], 0x35);
    screen::plotPixel(2, 0, 9);
    EXPECT_EQ(memory()[3] & 0x0F, 9);
    // The last pixel falls in byte 99 * 160 + 159 = 15999, the end of the 100 rows.
    screen::plotPixel(159, 99, 12);
    EXPECT_EQ(memory()[99 * 160 + 159], 0xC0);
    EXPECT_EQ(screen::readPixel(159, 99), 12);
    EXPECT_EQ(screen::readPixel(158, 99), 0);
}

TEST_F(LowResTest, DrawModesAboveFifteen) {
    struct Case {
        uint8_t before, colour, after;
    };
    // Above 15 a colour is an operation plus a low nibble: 20 is 16 + 4, 33 is 32 + 1, 55 is 48 +
    // 7. 255 still erases, comparing with 15.
    const Case cases[] = {
        {6, 20, 2},   // exclusive or: 4 XOR 6
        {9, 33, 9},   // draw on empty: not empty, nothing
        {0, 33, 1},   // draw on empty
        {7, 55, 0},   // erase if equal
        {8, 55, 8},   // erase if equal: different, nothing
        {3, 3, 3},    // plain
        {5, 255, 5},  // erase if equal 15
        {15, 255, 0},
    };
    screen::enterLowRes();
    for (const Case& c : cases) {
        for (uint8_t x : {uint8_t{40}, uint8_t{41}}) {
            screen::plotPixel(x, 50, c.before);
            screen::plotPixel(x, 50, c.colour);
            EXPECT_EQ(screen::readPixel(x, 50), c.after)
                << int(c.before) << " " << int(c.colour) << " x=" << int(x);
            EXPECT_EQ(screen::readPixel(x ^ 1, 50), 0);  // the other half of the cell stays
            // Emptied again, since the pass for x = 41 expects its neighbour 40 to read 0.
            screen::plotPixel(x, 50, 0);
        }
    }
}

TEST_F(LowResTest, EnteringClearsTheBufferAndShowsOneHundredRowsOnVga) {
    memory()[23999] = 0x55;
    memory()[24000] = 0x66;
    screen::enterLowRes();
    for (int i = 0; i < 24000; i++) {
        ASSERT_EQ(memory()[i], 0) << i;
    }
    EXPECT_TRUE(screen::lowRes.modeActive);
    EXPECT_EQ(machine->video().rowsShown(), 100);
    EXPECT_EQ(machine->video().scanLinesPerRow(), 4);
    // With blinking off, the attribute's top bit is part of the colour, so odd pixels have all 16
    // colours.
    EXPECT_FALSE(machine->video().blinkEnabled());
    EXPECT_EQ(machine->video().modeControl(), 0x09);
    EXPECT_EQ(machine->video().cursorRow(), 35);
    // The palette lands in the DAC registers the attribute controller selects.
    EXPECT_EQ(machine->video().colour(6).red, 48);
    EXPECT_EQ(machine->video().dac(20).green, 30);
    EXPECT_EQ(machine->video().colour(13).blue, 25);
}

TEST_F(LowResTest, RegisterWritesFollowTheAdapter) {
    struct Case {
        pc::AdapterCode adapter;
        uint8_t maxScanLine;
        int vertical[3];  // registers 4, 6, 7 (0: untouched)
        int modeControl;  // -1: never written
        bool blinking;
        bool palette;
    };
    const Case cases[] = {
        {1, 1, {127, 100, 112}, 0x09, false, false}, {2, 1, {127, 100, 112}, 0x09, false, true},
        {3, 2, {0, 0, 0}, -1, false, false},         {4, 2, {0, 0, 0}, -1, false, false},
        {8, 1, {127, 100, 112}, -1, true, false},    {9, 3, {0, 0, 0}, 0x09, false, true},
    };
    for (const Case& c : cases) {
        // A new machine for each adapter, so registers left by the previous case cannot satisfy
        // this one.
        makePc(pc::PcConfig{c.adapter});
        machine->video().writeModeControl(0x77);  // a marker to see whether enterLowRes wrote it
        screen::enterLowRes();
        const pc::VideoCard& video = machine->video();
        EXPECT_EQ(video.crtc(9), c.maxScanLine) << c.adapter;
        if (c.vertical[0] != 0) {
            EXPECT_EQ(video.crtc(4), c.vertical[0]) << c.adapter;
            EXPECT_EQ(video.crtc(6), c.vertical[1]) << c.adapter;
            EXPECT_EQ(video.crtc(7), c.vertical[2]) << c.adapter;
        }
        // The mode set of step 2 resets the register to 29h before the adapter is programmed.
        EXPECT_EQ(video.modeControl(), c.modeControl < 0 ? 0x29 : c.modeControl) << c.adapter;
        EXPECT_EQ(video.blinkEnabled(), c.blinking) << c.adapter;
        // Colour 6 tells the palettes apart: its red is 48 only where the mode loads its own.
        const pc::DacColor six = video.colour(6);
        if (c.palette) {
            EXPECT_EQ(six.red, 48) << c.adapter;
        } else {
            EXPECT_EQ(six.red, pc::standardColours[6].red) << c.adapter;
        }
        EXPECT_EQ(video.rowsShown() >= 100, true) << c.adapter;
    }
}

TEST_F(LowResTest, LeavingReturnsToTheStandardTextScreenOnce) {
    screen::enterLowRes();
    screen::leaveLowRes();
    EXPECT_FALSE(screen::lowRes.modeActive);
    EXPECT_TRUE(machine->video().textMode());
    EXPECT_EQ(machine->video().rowsShown(), 25);
    EXPECT_TRUE(machine->video().blinkEnabled());
    EXPECT_EQ(machine->video().colour(6).green, 21);
    // A repeated mode set would clear the screen and wipe this character.
    machine->videoMemory()[0] = 'x';
    screen::leaveLowRes();  // a second one does nothing
    EXPECT_EQ(machine->videoMemory()[0], 'x');
}

}  // namespace
