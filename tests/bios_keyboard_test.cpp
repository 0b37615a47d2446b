#include "pc/pc.h"
#include "pc/pc_keys.h"
#include "support/pc_fixture.h"

namespace {

using BiosKeyboardTest = testing_support::PcFixture;
using pc::Pc;

std::vector<std::pair<int, int>> drain(Pc& machine) {
    std::vector<std::pair<int, int>> keys;
    Pc::BiosKey key;
    while (machine.biosKeyAvailable(&key)) {
        key = machine.biosReadKey();
        keys.emplace_back(key.character, key.scanCode);
    }
    return keys;
}

TEST_F(BiosKeyboardTest, KeysTypedAheadAreKeptInOrder) {
    typeScan(0x1E);        // a
    typeScan(0x3B);        // F1
    typeScan(0x48, true);  // the separate cursor-up key
    typeScan(0x1C, true);  // keypad Enter
    typeScan(0x01);        // Esc
    typeScan(0x44);        // F10
    const std::vector<std::pair<int, int>> expected = {{'a', 0x1E}, {0, 0x3B}, {0, 0x48},
                                                       {13, 0x1C},  {27, 1},   {0, 0x44}};
    EXPECT_EQ(drain(*machine), expected);
}

TEST_F(BiosKeyboardTest, ShiftFlagsFollowHeldModifiersAndKeepTheLocks) {
    uint8_t& flags = machine->shiftFlags();
    sendKeyBytes({0x1D, 0x38});  // Ctrl and Alt down
    EXPECT_EQ(flags & 0x0C, 0x0C);
    sendKeyBytes({0x2A});  // left Shift
    sendKeyBytes({0x1E});  // Shift+A
    sendKeyBytes({0x9D});  // Ctrl up
    EXPECT_EQ(flags & 0x0F, 0x0A);
    sendKeyBytes({0x3A, 0xBA});  // Caps Lock toggles on
    EXPECT_EQ(flags & 0x40, 0x40);
    sendKeyBytes(
        {0xE0, 0x2A, 0xE0, 0x48});  // the keyboard's fake shift around a cursor key is no Shift
    sendKeyBytes({0xAA, 0xB8});
    EXPECT_EQ(flags & 0x0F, 0);
    EXPECT_EQ(flags & 0x40, 0x40);
}

TEST_F(BiosKeyboardTest, ShiftAndCtrlChangeTheCharacter) {
    sendKeyBytes({0x2A, 0x1E, 0x9E, 0xAA});  // Shift+A
    sendKeyBytes({0x1D, 0x2E, 0xAE, 0x9D});  // Ctrl+C
    sendKeyBytes({0x03, 0x83});              // 2
    const std::vector<std::pair<int, int>> expected = {{'A', 0x1E}, {3, 0x2E}, {'2', 0x03}};
    EXPECT_EQ(drain(*machine), expected);
}

// What int 16h returns for Ctrl with each key of the main block that has a control character;
// Shift and Caps Lock change nothing under Ctrl.
TEST_F(BiosKeyboardTest, CtrlGivesTheControlCharactersOfThePc) {
    struct Case {
        uint8_t scan;
        int character;
    };
    const Case cases[] = {
        {0x1A, 27},   {0x2B, 0x1C}, {0x1B, 0x1D}, {0x07, 0x1E}, {0x0C, 0x1F}, {0x03, 0},
        {0x0E, 0x7F}, {0x1C, 10},   {0x01, 27},   {0x39, ' '},  {0x1E, 1},    {0x2C, 26},
    };
    for (const bool shifted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "scan " << int{c.scan} << (shifted ? " +Shift" : ""));
            sendKeyBytes({0x1D});
            if (shifted) {
                sendKeyBytes({0x2A, 0x3A, 0xBA});  // Shift and Caps Lock on
            }
            typeScan(c.scan);
            sendKeyBytes({0x9D});
            if (shifted) {
                sendKeyBytes({0xAA, 0x3A, 0xBA});
            }
            const std::vector<std::pair<int, int>> expected = {{c.character, c.scan}};
            EXPECT_EQ(drain(*machine), expected);
        }
    }
}

TEST_F(BiosKeyboardTest, AFullBufferDropsFurtherKeys) {
    for (int i = 0; i < 20; i++) {
        typeScan(0x10);  // q
    }
    EXPECT_EQ(drain(*machine).size(), 15u);
}

// A handler that never acknowledges must not make the controller deliver the byte forever.
int unacknowledgedCalls = 0;
void handlerWithoutAcknowledge() {
    unacknowledgedCalls++;
    (void)pc::pc().in(0x60);
}

TEST_F(BiosKeyboardTest, EveryByteInterruptsOnceWhateverTheHandlerDoes) {
    machine->setInterruptVector(9, &handlerWithoutAcknowledge);
    for (uint8_t b : {0x1E, 0x9E, 0xE0, 0x48})
        machine->keyboardController().receive(b);
    machine->deliverKeyboardInterrupts();
    EXPECT_EQ(unacknowledgedCalls, 4);
    EXPECT_FALSE(machine->keyboardController().hasPendingByte());
}

}  // namespace
