// Gamepads as the players' keys: the mapping, seats, stick thresholds, held keys, and what the
// emulated PC makes of the bytes in the menu and in a match.
#include "platform/pad_mapper.h"

#include <gtest/gtest.h>

#include <optional>

#include "keyboard/key_state.h"
#include "keyboard/pad_layout.h"
#include "support/pc_fixture.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = PadInput::Kind;
using C = PadControl;

PadInput added(int32_t pad) {
    return {Kind::added, pad};
}
PadInput removed(int32_t pad) {
    return {Kind::removed, pad};
}
PadInput button(int32_t pad, PadControl control, bool pressed) {
    return {Kind::button, pad, control, pressed};
}
PadInput axis(int32_t pad, PadAxis which, int16_t value) {
    return {Kind::axis, pad, C::south, false, which, value};
}

TEST(PadMapping, EachControlStandsForAKeyOfItsPlayerOrOfTheMenu) {
    constexpr pc::PcKey w{0x11, false}, x{0x2D, false}, d{0x20, false}, a{0x1E, false};
    constexpr pc::PcKey up{0x48, true}, down{0x50, true}, right{0x4D, true}, left{0x4B, true};
    constexpr pc::PcKey ctrl{0x1D, false}, enter{0x1C, false}, esc{0x01, false};
    constexpr pc::PcKey f1{0x3B, false}, space{0x39, false};
    struct Case {
        int seat;
        PadControl control;
        PadMode mode;
        std::optional<pc::PcKey> key;
    };
    const Case cases[] = {
        // Directions: the same in the menu and in a match; Green's are the cursor block's.
        {1, C::dpadUp, PadMode::play, w},
        {1, C::stickDown, PadMode::play, x},
        {1, C::dpadRight, PadMode::menu, d},
        {1, C::stickLeft, PadMode::menu, a},
        {2, C::stickUp, PadMode::play, up},
        {2, C::dpadDown, PadMode::play, down},
        {2, C::dpadRight, PadMode::menu, right},
        {2, C::stickLeft, PadMode::play, left},
        // A match: the south button and the right trigger fire, Back ends it, nothing else.
        {1, C::south, PadMode::play, ctrl},
        {1, C::rightTrigger, PadMode::play, ctrl},
        {2, C::south, PadMode::play, enter},
        {2, C::rightTrigger, PadMode::play, enter},
        {1, C::back, PadMode::play, esc},
        {2, C::back, PadMode::play, esc},
        {1, C::start, PadMode::play, std::nullopt},
        {1, C::east, PadMode::play, std::nullopt},
        {2, C::leftTrigger, PadMode::play, std::nullopt},
        {2, C::rightShoulder, PadMode::play, std::nullopt},
        // The menu: Start is F1, Back is Esc, every other button types a space.
        {1, C::start, PadMode::menu, f1},
        {2, C::start, PadMode::menu, f1},
        {2, C::back, PadMode::menu, esc},
        {1, C::south, PadMode::menu, space},
        {2, C::south, PadMode::menu, space},
        {1, C::north, PadMode::menu, space},
        {2, C::rightTrigger, PadMode::menu, space},
        {1, C::leftShoulder, PadMode::menu, space},
        {1, C::guide, PadMode::menu, space},
        // No seat, no key.
        {0, C::south, PadMode::play, std::nullopt},
        {3, C::start, PadMode::menu, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "seat " << c.seat << " control " << static_cast<int>(c.control) << " mode "
                     << static_cast<int>(c.mode));
        const std::optional<pc::PcKey> key =
            padKeyFor(keyboard::padLayout(), c.seat, c.control, c.mode);
        ASSERT_EQ(key.has_value(), c.key.has_value());
        if (key) {
            EXPECT_EQ(key->make, c.key->make);
            EXPECT_EQ(key->extended, c.key->extended);
        }
    }
    // Every real button answers a key prompt in the menu.
    for (int b = 0; b < padButtonCount; b++) {
        EXPECT_TRUE(padKeyFor(keyboard::padLayout(), 1, static_cast<PadControl>(b), PadMode::menu))
            << b;
    }
}

TEST(PadMapper, FirstPadPlaysBlueSecondGreenAndAFreedSeatIsTakenAgain) {
    PadMapper pads(keyboard::padLayout());
    pads.apply(added(10));
    pads.apply(added(20));
    pads.apply(added(30));
    pads.apply(added(10));  // announced twice
    EXPECT_EQ(pads.seatOf(10), 1);
    EXPECT_EQ(pads.seatOf(20), 2);
    EXPECT_EQ(pads.seatOf(30), 0);

    pads.setMode(PadMode::play);
    EXPECT_EQ(pads.apply(button(30, C::south, true)), Bytes{});  // plays nobody
    EXPECT_EQ(pads.apply(removed(30)), Bytes{});

    pads.apply(removed(10));
    EXPECT_EQ(pads.seatOf(10), 0);
    EXPECT_EQ(pads.seatOf(20), 2);  // Green keeps its seat
    pads.apply(added(10));          // Blue's pad again
    EXPECT_EQ(pads.seatOf(10), 1);
    EXPECT_EQ(pads.apply(button(10, C::south, true)), (Bytes{0x1D}));
    EXPECT_EQ(pads.apply(button(20, C::south, true)), (Bytes{0x1C}));
    EXPECT_EQ(pads.apply(button(99, C::south, true)), Bytes{});  // never plugged in
}

TEST(PadMapper, StickAndTriggerThresholdsWithHysteresis) {
    PadMapper pads(keyboard::padLayout());
    pads.apply(added(1));
    pads.setMode(PadMode::play);
    struct Step {
        PadAxis axis;
        int16_t value;
        Bytes bytes;
    };
    const Step steps[] = {
        {PadAxis::leftX, 5'000, {}},             // in the dead zone
        {PadAxis::leftX, 12'539, {}},            // just short of the press
        {PadAxis::leftX, 12'540, {0x20}},        // D
        {PadAxis::leftX, 9'000, {}},             // drifting back, still held
        {PadAxis::leftX, 12'600, {}},            // and out again: no second make
        {PadAxis::leftX, 8'999, {0xA0}},         // released below the lower edge
        {PadAxis::leftX, 12'000, {}},            // between the edges: stays released
        {PadAxis::leftX, -32'768, {0x1E}},       // A
        {PadAxis::leftX, 32'767, {0x9E, 0x20}},  // flicked across: release first
        {PadAxis::leftX, 0, {0xA0}},
        {PadAxis::leftY, -20'000, {0x11}},       // up is negative: W
        {PadAxis::leftY, 20'000, {0x91, 0x2D}},  // X
        {PadAxis::leftY, 0, {0xAD}},
        {PadAxis::rightX, 32'767, {}},  // the right stick does nothing
        {PadAxis::rightY, -32'768, {}},
        {PadAxis::rightTrigger, 11'999, {}},
        {PadAxis::rightTrigger, 12'000, {0x1D}},  // fire
        {PadAxis::rightTrigger, 8'000, {}},
        {PadAxis::rightTrigger, 7'999, {0x9D}},
        {PadAxis::leftTrigger, 32'767, {}},  // nothing in a match
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "axis " << static_cast<int>(step.axis) << " value " << step.value);
        EXPECT_EQ(pads.apply(axis(1, step.axis, step.value)), step.bytes);
    }
}

TEST(PadMapper, AKeyHeldByTwoControlsIsReleasedWhenBothAreUp) {
    PadMapper pads(keyboard::padLayout());
    pads.apply(added(1));
    pads.apply(added(2));
    pads.setMode(PadMode::play);
    EXPECT_EQ(pads.apply(button(2, C::dpadUp, true)), (Bytes{0xE0, 0x48}));
    EXPECT_EQ(pads.apply(axis(2, PadAxis::leftY, -30'000)), Bytes{});
    EXPECT_EQ(pads.apply(button(2, C::dpadUp, true)), Bytes{});  // a repeated report
    EXPECT_EQ(pads.apply(button(2, C::dpadUp, false)), Bytes{});
    EXPECT_EQ(pads.apply(axis(2, PadAxis::leftY, 0)), (Bytes{0xE0, 0xC8}));
    EXPECT_EQ(pads.apply(button(2, C::dpadUp, false)), Bytes{});  // never a second break

    EXPECT_EQ(pads.apply(button(2, C::south, true)), (Bytes{0x1C}));
    EXPECT_EQ(pads.apply(axis(2, PadAxis::rightTrigger, 32'767)), Bytes{});
    EXPECT_EQ(pads.apply(button(2, C::south, false)), Bytes{});
    EXPECT_EQ(pads.apply(axis(2, PadAxis::rightTrigger, 0)), (Bytes{0x9C}));

    // Back on both pads: one Esc, released with the last.
    EXPECT_EQ(pads.apply(button(1, C::back, true)), (Bytes{0x01}));
    EXPECT_EQ(pads.apply(button(2, C::back, true)), Bytes{});
    EXPECT_EQ(pads.apply(button(1, C::back, false)), Bytes{});
    EXPECT_EQ(pads.apply(button(2, C::back, false)), (Bytes{0x81}));
}

TEST(PadMapper, UnpluggingReleasesWhatThePadHeld) {
    PadMapper pads(keyboard::padLayout());
    pads.apply(added(1));
    pads.apply(added(2));
    pads.setMode(PadMode::play);
    pads.apply(button(1, C::south, true));
    pads.apply(button(1, C::dpadLeft, true));
    pads.apply(axis(1, PadAxis::leftY, -32'768));
    pads.apply(button(1, C::back, true));
    pads.apply(button(2, C::back, true));  // Esc is Green's too: it stays down
    EXPECT_EQ(pads.apply(removed(1)), (Bytes{0x9D, 0x9E, 0x91}));
    EXPECT_EQ(pads.apply(button(1, C::south, false)), Bytes{});  // late news of a gone pad
    EXPECT_EQ(pads.apply(removed(2)), (Bytes{0x81}));
    // Plugged in again: nothing is thought held.
    pads.apply(added(1));
    EXPECT_EQ(pads.apply(button(1, C::dpadLeft, true)), (Bytes{0x1E}));
}

TEST(PadMapper, AMatchStartingPressesWhatIsHeldAndItsEndTypesNothing) {
    PadMapper pads(keyboard::padLayout());
    pads.apply(added(1));
    EXPECT_EQ(pads.setMode(PadMode::menu), Bytes{});  // no change, nothing sent
    EXPECT_EQ(pads.apply(button(1, C::south, true)), (Bytes{0x39}));
    EXPECT_EQ(pads.apply(button(1, C::dpadRight, true)), (Bytes{0x20}));
    EXPECT_EQ(pads.apply(button(1, C::east, true)), Bytes{});  // Space is down already
    // The game's handler cleared its table: what is held is pressed again, as play maps it.
    EXPECT_EQ(pads.setMode(PadMode::play), (Bytes{0xB9, 0xA0, 0x1D, 0x20}));
    EXPECT_EQ(pads.apply(button(1, C::east, false)), Bytes{});
    // Back in the menu: released, and nothing typed into the key buffer until pressed anew.
    EXPECT_EQ(pads.setMode(PadMode::menu), (Bytes{0x9D, 0xA0}));
    EXPECT_EQ(pads.apply(button(1, C::south, false)), Bytes{});
    EXPECT_EQ(pads.apply(button(1, C::south, true)), (Bytes{0x39}));
}

TEST(PadMapper, AfterAllKeysUpNothingIsThoughtHeld) {
    PadMapper pads(keyboard::padLayout());
    pads.apply(added(1));
    pads.setMode(PadMode::play);
    pads.apply(button(1, C::dpadUp, true));
    pads.apply(axis(1, PadAxis::leftX, 30'000));
    pads.forgetHeld();
    EXPECT_EQ(pads.apply(button(1, C::dpadUp, false)), Bytes{});
    EXPECT_EQ(pads.apply(axis(1, PadAxis::leftX, 31'000)), (Bytes{0x20}));  // pushed: pressed
    EXPECT_EQ(pads.apply(button(1, C::dpadUp, true)), (Bytes{0x11}));
}

// The bytes on the emulated PC: the BIOS's key buffer in the menu, the key-down table in a match.
class PadOnThePc : public testing_support::PcFixture {
  protected:
    void send(const PadInput& input) {
        backend->schedulePad(backend->now(), input);
        machine->pump(pc::PumpReason::other);
    }
    void tap(int32_t pad, PadControl control) {
        send(button(pad, control, true));
        send(button(pad, control, false));
    }
    pc::Pc::BiosKey readKey() {
        EXPECT_TRUE(machine->biosKeyAvailable());
        return machine->biosReadKey();
    }
};

TEST_F(PadOnThePc, InTheMenuStartIsF1BackIsEscAndEveryButtonAnswersAPrompt) {
    send(added(5));
    send(added(6));
    tap(5, C::start);
    pc::Pc::BiosKey key = readKey();
    EXPECT_EQ(key.character, 0);
    EXPECT_EQ(key.scanCode, 0x3B);
    tap(6, C::back);
    key = readKey();
    EXPECT_EQ(key.character, 27);
    tap(5, C::south);  // Blue's fire key would be Ctrl, which types nothing
    EXPECT_EQ(readKey().character, ' ');
    tap(5, C::dpadUp);
    EXPECT_EQ(readKey().character, 'w');
    tap(6, C::dpadLeft);
    key = readKey();
    EXPECT_EQ(key.scanCode, 0x4B);  // the cursor block's left, no digit
    EXPECT_NE(key.character, '4');
    for (int b = 0; b < padButtonCount; b++) {
        tap(6, static_cast<PadControl>(b));
        EXPECT_TRUE(machine->biosKeyAvailable()) << "button " << b;
        machine->biosBufferClear();
    }
    EXPECT_EQ(machine->shiftFlags() & 0x0F, 0);  // no Ctrl, Alt or Shift left behind
}

TEST_F(PadOnThePc, InAMatchThePadHoldsThePlayersKeys) {
    send(added(5));
    send(added(6));
    keyboard::installKeyboard();
    const auto& keys = keyboard::keyAssignment;
    send(button(5, C::south, true));
    send(axis(5, PadAxis::leftX, -32'000));
    send(button(6, C::dpadUp, true));
    send(axis(6, PadAxis::rightTrigger, 32'000));
    EXPECT_TRUE(keyboard::keyDown[keys.fireKey[1]]);
    EXPECT_TRUE(keyboard::keyDown[keys.leftKey[1]]);
    EXPECT_TRUE(keyboard::keyDown[keys.upKey[2]]);
    EXPECT_TRUE(keyboard::keyDown[keys.fireKey[2]]);
    send(button(5, C::start, true));
    EXPECT_FALSE(keyboard::keyDown[keyboard::soundOnKey]);  // Start is nothing in a match
    send(button(6, C::back, true));
    EXPECT_TRUE(keyboard::keyDown[keyboard::escKey]);

    send(removed(6));
    EXPECT_FALSE(keyboard::keyDown[keys.upKey[2]]);
    EXPECT_FALSE(keyboard::keyDown[keys.fireKey[2]]);
    EXPECT_FALSE(keyboard::keyDown[keyboard::escKey]);
    EXPECT_TRUE(keyboard::keyDown[keys.fireKey[1]]);  // Blue's pad is still in
    keyboard::removeKeyboard();
    machine->pump(pc::PumpReason::other);
    EXPECT_FALSE(machine->biosKeyAvailable());  // leaving the match typed nothing
}

}  // namespace
}  // namespace platform
