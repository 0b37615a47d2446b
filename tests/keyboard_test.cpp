#include <gtest/gtest.h>

#include <vector>

#include "keyboard/key_state.h"
#include "support/keyboard_fixture.h"

namespace {

using keyboard::keyDown;

using KeyboardTest = testing_support::KeyboardFixture;

TEST_F(KeyboardTest, InstallAndRemoveSwapVectorNine) {
    EXPECT_TRUE(keyboard::keyboardInstalled());
    EXPECT_EQ(machine->getInterruptVector(9), &keyboard::keyboardInterrupt);
    keyboard::removeKeyboard();
    EXPECT_FALSE(keyboard::keyboardInstalled());
    EXPECT_EQ(machine->getInterruptVector(9), &pc::biosKeyboardInterrupt);
    // Again, and without an install before it: nothing happens.
    keyboard::removeKeyboard();
    EXPECT_EQ(machine->getInterruptVector(9), &pc::biosKeyboardInterrupt);
}

TEST_F(KeyboardTest, MakeBreakAndAutoRepeat) {
    sendKeyBytes({0x11, 0x11, 0x11});  // W held, repeating
    EXPECT_EQ(keyDown[17], 1);
    EXPECT_EQ(heldCount(), 1);
    sendKeyBytes({0x91});
    EXPECT_EQ(keyDown[17], 0);
    sendKeyBytes({0x9E});  // A released without ever being pressed
    EXPECT_EQ(heldCount(), 0);
}

TEST_F(KeyboardTest, BothPlayersHoldKeysAtOnce) {
    // Blue: Ctrl, W, D; Green: Enter, cursor up (E0-prefixed), cursor left (keypad).
    sendKeyBytes({0x1D, 0x11, 0x20, 0x1C, 0xE0, 0x48, 0x4B});
    const auto& keys = keyboard::keyAssignment;
    for (int p = 1; p <= 2; p++) {
        EXPECT_EQ(keyDown[keys.fireKey[p]], 1) << p;
        EXPECT_EQ(keyDown[keys.upKey[p]], 1) << p;
        EXPECT_EQ(keyDown[keys.downKey[p]], 0) << p;
    }
    EXPECT_EQ(keyDown[keys.rightKey[1]], 1);
    EXPECT_EQ(keyDown[keys.leftKey[2]], 1);
    sendKeyBytes({0x91});  // Blue lets go of W; the rest stay held
    EXPECT_EQ(keyDown[17], 0);
    EXPECT_EQ(heldCount(), 5);
}

TEST_F(KeyboardTest, PrefixesAndOverrun) {
    // E0h counts as the release of code 60h; the next byte is the main-block key.
    sendKeyBytes({0x60});
    sendKeyBytes({0xE0, 0x1D});  // right Ctrl
    EXPECT_EQ(keyDown[0x60], 0);
    EXPECT_EQ(keyDown[29], 1);
    sendKeyBytes({0xE0, 0x9D});
    EXPECT_EQ(keyDown[29], 0);

    // F0h: the next byte is taken at once as a released key, with or without its break bit.
    sendKeyBytes({0x1E, 0x20});
    sendKeyBytes({0xF0, 0x1E, 0xF0, 0xA0});
    EXPECT_EQ(keyDown[0x1E], 0);
    EXPECT_EQ(keyDown[0x20], 0);
    EXPECT_EQ(keyDown[0x70], 0);

    // FFh lets go of everything.
    sendKeyBytes({0x1D, 0x11, 0x48, 0x1C});
    EXPECT_EQ(heldCount(), 4);
    sendKeyBytes({0xFF});
    EXPECT_EQ(heldCount(), 0);
}

TEST_F(KeyboardTest, EveryByteIsAcknowledgedAndEnded) {
    const uint32_t before = machine->keyboardController().endOfInterruptCount();
    sendKeyBytes({0x1E, 0x9E, 0xF0, 0x1E, 0xFF, 0xE0, 0x48});
    // One interrupt per byte, the F0h pair taken in one.
    EXPECT_EQ(machine->keyboardController().endOfInterruptCount() - before, 6u);
    EXPECT_FALSE(machine->keyboardController().hasPendingByte());
    EXPECT_EQ(machine->keyboardController().readControl() & 0x80, 0);
}

// Every possible byte, against the rule: below 80h sets, FFh clears all, others clear b - 80h.
TEST_F(KeyboardTest, NoByteReachesOutsideTheTable) {
    keyboard::KeyDownTable model{};
    for (int b = 0; b < 256; b++) {
        if (b == 0xF0) {
            continue;  // takes the next byte; covered above
        }
        sendKeyBytes({0x05, 0x7F, static_cast<uint8_t>(b)});
        model[0x05] = model[0x7F] = 1;
        if (b < 0x80) {
            model[b] = 1;
        } else if (b == 0xFF) {
            model.fill(0);
        } else {
            model[b - 0x80] = 0;
        }
        ASSERT_EQ(keyDown, model) << "byte " << b;
    }
}

TEST_F(KeyboardTest, KeysHeldBeforeTheMatchReadAsReleased) {
    sendKeyBytes({0x11});
    keyboard::installKeyboard();
    EXPECT_EQ(keyDown[17], 0);
    sendKeyBytes({0x11});  // auto-repeat brings it back
    EXPECT_EQ(keyDown[17], 1);
}

TEST_F(KeyboardTest, NothingTypedReachesTheBios) {
    machine->shiftFlags() = 0x20;
    sendKeyBytes({0x2A, 0x1E, 0x9E, 0xAA, 0x1D, 0x38, 0x53});  // Shift, A, Ctrl+Alt+Del
    EXPECT_FALSE(machine->biosKeyAvailable());
    EXPECT_EQ(machine->shiftFlags(), 0x20);
    keyboard::removeKeyboard();
    typeScan(0x1E);  // back to the BIOS: typing works again
    EXPECT_TRUE(machine->biosKeyAvailable());
}

}  // namespace
