// Gamepads as the players' keys. A pad's buttons and stick enter the keyboard controller as the
// scan codes of the keys they stand for, so the key-down table, the BIOS key buffer and every rule
// of the game see a keyboard and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/pc_keys.h"
#include "pc/seat_keys.h"

namespace pc {
class Pc;
}

namespace platform {
// The controls of a pad in the common game-controller layout, by position: `south` is the bottom
// face button whatever it is labelled. The last ones are the stick's directions and the
// triggers, pressed while pushed past their thresholds.
// clang-format off
enum class PadControl : uint8_t {
    south, east, west, north,
    back, guide, start,
    leftStick, rightStick, leftShoulder, rightShoulder,
    dpadUp, dpadDown, dpadLeft, dpadRight,
    misc, paddle1, paddle2, paddle3, paddle4, touchpad,
    stickUp, stickDown, stickLeft, stickRight,
    leftTrigger, rightTrigger,
};
// clang-format on
inline constexpr int padControlCount = static_cast<int>(PadControl::rightTrigger) + 1;
// The real buttons: everything before the stick's directions.
inline constexpr int padButtonCount = static_cast<int>(PadControl::stickUp);

// Sticks: -32768..32767, negative is left or up. Triggers: 0..32767.
enum class PadAxis : uint8_t { leftX, leftY, rightX, rightY, leftTrigger, rightTrigger };

// One thing a pad did. `pad` names the device (SDL's instance id, a script's pad number).
struct PadInput {
    enum class Kind : uint8_t { added, removed, button, axis } kind;
    int32_t pad;
    PadControl control = PadControl::south;  // button
    bool pressed = false;                    // button
    PadAxis axis = PadAxis::leftX;           // axis
    int16_t value = 0;                       // axis
};

// Who reads the keyboard: the BIOS (the menu and every text screen) or the game's own handler
// (a match). The pad mapping differs between the two.
enum class PadMode : uint8_t { menu, play };
PadMode padModeOf(const pc::Pc& pc);

// The keys a seat's pad plays, given by the program that runs the game: the platform knows no
// player's keys.
using pc::SeatKeys;
using PadLayout = pc::SeatLayout;

// The PC key that sends the make code `code` of the game's key table: the cursor block's with
// E0h, as a keyboard's separate cursor keys send them (the keypad would type digits under Num
// Lock). None for 0.
std::optional<pc::PcKey> pcKeyOfMake(uint8_t code);

// The key a control of the pad in `seat` (1 Blue, 2 Green) stands for, if any.
//   both modes: d-pad and stick      the player's direction keys
//               Back                 Esc
//   play:       south button, right trigger   the player's fire key; the rest nothing
//   menu:       Start                F1
//               every other button   Space, so that any button answers a "press any key"
//   (the fire keys themselves would not: Ctrl alone types nothing)
std::optional<pc::PcKey> padKeyFor(const PadLayout& layout, int seat, PadControl control,
                                   PadMode mode);

// Stick and trigger thresholds, with hysteresis so a value near the edge does not chatter. The
// stick's press threshold is sin 22.5 degrees of full travel, so a pushed stick gives eight equal
// sectors of direction.
inline constexpr int stickPressAt = 12'540;
inline constexpr int stickReleaseBelow = 9'000;  // also the dead zone
inline constexpr int triggerPressAt = 12'000;
inline constexpr int triggerReleaseBelow = 8'000;

class PadMapper {
  public:
    using Bytes = std::vector<uint8_t>;

    explicit PadMapper(const PadLayout& layout = {}) : layout_(layout) {}

    // What the pads' input sends to the keyboard controller. A pad that appears takes the
    // first free seat, Blue before Green, and keeps it while connected; a third pad plays nobody.
    // A pad that goes away releases whatever it held.
    Bytes apply(const PadInput& input);
    // Called before input is applied and whenever the program may have switched handlers. On a
    // switch every held key is released; entering a match presses again what is still held, so
    // a direction held through the start counts, while leaving one types nothing by itself.
    Bytes setMode(PadMode mode);
    // The keyboard controller was told every key is up: the pads' keys are forgotten too.
    void forgetHeld();

    // 1 or 2, or 0 for no seat (also for an unknown pad).
    int seatOf(int32_t pad) const;

  private:
    struct Seat {
        bool taken = false;
        int32_t pad = 0;
        std::array<bool, padControlCount> down{};                         // as the pad reports it
        std::array<std::optional<pc::PcKey>, padControlCount> sending{};  // the key it holds down
    };

    Seat* seatFor(int32_t pad);
    Bytes control(int seat, PadControl control, bool down);
    Bytes press(int seat, PadControl control);
    Bytes release(Seat& seat, PadControl control);
    Bytes axis(int seat, PadAxis axis, int value);
    Bytes stickAxis(int seat, PadControl negative, PadControl positive, int value);

    PadLayout layout_;
    std::array<Seat, 3> seats_{};  // 1..2
    // How many pad controls hold each key down: index make + 128 for the E0h-prefixed keys.
    std::array<uint8_t, 256> holders_{};
    PadMode mode_ = PadMode::menu;
};

}  // namespace platform
