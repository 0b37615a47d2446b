// SDL's game controllers into the pad mapper, with one of SDL's virtual pads (no device needed).
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "keyboard/pad_layout.h"
#include "platform/sdl/gamepad.h"

namespace platform::sdl {
namespace {

using Bytes = std::vector<uint8_t>;

// Walks SDL's buttons and axes by number, from 0 up to the MAX that ends each enum. A set drops
// duplicates, so its size matches the count only if no two inputs share a control.
TEST(SdlGamepad, EverySdlButtonAndAxisHasItsOwnControl) {
    std::set<PadControl> controls;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) {
        const auto control = padControlOf(static_cast<SDL_GameControllerButton>(b));
        ASSERT_TRUE(control) << b;
        EXPECT_LT(static_cast<int>(*control), padButtonCount);
        controls.insert(*control);
    }
    EXPECT_EQ(controls.size(), static_cast<size_t>(SDL_CONTROLLER_BUTTON_MAX));
    EXPECT_EQ(padControlOf(SDL_CONTROLLER_BUTTON_A), PadControl::south);
    EXPECT_EQ(padControlOf(SDL_CONTROLLER_BUTTON_START), PadControl::start);
    EXPECT_FALSE(padControlOf(SDL_CONTROLLER_BUTTON_INVALID));
    std::set<PadAxis> axes;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++) {
        const auto axis = padAxisOf(static_cast<SDL_GameControllerAxis>(a));
        ASSERT_TRUE(axis) << a;
        axes.insert(*axis);
    }
    EXPECT_EQ(axes.size(), static_cast<size_t>(SDL_CONTROLLER_AXIS_MAX));
    EXPECT_EQ(padAxisOf(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), PadAxis::rightTrigger);
}

// Gives each test a mapper and one virtual controller. Tests change the device through the
// joystick handle and read the resulting key bytes with take().
class SdlVirtualPad : public testing::Test {
  protected:
    void SetUp() override {
        // Made before the device is attached, since nothing else in this fixture starts SDL.
        pads = std::make_unique<Gamepads>(keyboard::padLayout());
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    // Also runs after a failed SetUp or a test that closed the joystick itself, hence the null
    // check. The mapper goes before SDL_Quit so that it is not destroyed after SDL is down.
    void TearDown() override {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
        }
        pads.reset();
        SDL_Quit();
    }
    // What the pads make of SDL's events since the last look.
    Bytes take(PadMode mode) {
        // Values set on a virtual joystick take effect only at SDL's next joystick update, so this
        // comes before the queue is drained.
        pads->update();
        Bytes bytes;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            const Bytes more = pads->handle(event, mode);
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        return bytes;
    }

    std::unique_ptr<Gamepads> pads;
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(SdlVirtualPad, ButtonsAndAxesBecomeTheFirstPlayersKeysAndUnpluggingReleasesThem) {
    // The first look handles the pad's arrival, which sends no bytes; connected() is checked only
    // after it.
    EXPECT_EQ(take(PadMode::play), Bytes{});
    ASSERT_TRUE(pads->connected());

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(take(PadMode::play), (Bytes{0x1D}));  // Blue's Ctrl
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(take(PadMode::play), (Bytes{0x1E}));  // A: left
    // About 6% of the way left (2000 of 32768) counts as let go: 0x9E is A's 0x1E with the release
    // bit 0x80.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -2000);
    EXPECT_EQ(take(PadMode::play), (Bytes{0x9E}));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    EXPECT_EQ(take(PadMode::play), (Bytes{0x11}));

    // A pad without a device node of its own is looked at every few milliseconds.
    std::vector<pollfd> fds;
    EXPECT_EQ(pads->prepareWait(fds, 1'000'000), 1'000'000 + Gamepads::unwatchedLookMicros);
    EXPECT_TRUE(fds.empty());
    EXPECT_TRUE(pads->finishWait(fds, 1'000'500));

    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(index);
    // Ctrl and W were still held, so each gets its release: 0x1D | 0x80 = 0x9D and 0x11 | 0x80 =
    // 0x91. A is absent because its release went out when the stick came back.
    EXPECT_EQ(take(PadMode::play), (Bytes{0x9D, 0x91}));
    EXPECT_FALSE(pads->connected());
    std::vector<pollfd> none;
    // With no pad left there is no next look to wake for, so the deadline is the largest value.
    EXPECT_EQ(pads->prepareWait(none, 0), UINT64_MAX);
}

TEST_F(SdlVirtualPad, InTheMenuStartIsF1) {
    take(PadMode::menu);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    EXPECT_EQ(take(PadMode::menu), (Bytes{0x3B}));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
    EXPECT_EQ(take(PadMode::menu), (Bytes{0xBB}));
}

}  // namespace
}  // namespace platform::sdl
