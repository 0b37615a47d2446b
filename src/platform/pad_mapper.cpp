/*
 * Turns pad events into the make and break bytes of PC keys. apply() finds the pad's seat and
 * leads buttons and axes to control(), which lets only changes of state through to press() or
 * release(). press() records the key it chose in `sending`, so that release() lets go of that same
 * key even if the mode has changed since. holders_ counts the controls on each key over both
 * seats, so bytes go out only for the first press and the last release. press() reads mode_, so
 * setMode() has to run before the input it should govern.
 */
#include "platform/pad_mapper.h"

#include "pc/pc.h"

namespace platform {

namespace {

constexpr pc::PcKey escKey{0x01, false};
constexpr pc::PcKey f1Key{0x3B, false};
constexpr pc::PcKey spaceKey{0x39, false};

// Plain keys take 0 to 127 and extended ones 128 to 255, so the two keys that share make code 0x48
// count apart, at 72 and 200.
int holderIndex(pc::PcKey key) {
    return (key.make & 0x7F) + (key.extended ? 128 : 0);
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::optional<pc::PcKey> pcKeyOfMake(uint8_t code) {
    if (code == 0) {
        return std::nullopt;
    }
    // The three codes left out are the keypad's minus, 5 and plus, which have no twin among the
    // separate cursor keys and so go without the prefix.
    const bool cursorBlock =
        code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4C && code != 0x4E;
    return pc::PcKey{code, cursorBlock};
}

PadMode padModeOf(const pc::Pc& pc) {
    return pc::biosReadsKeyboard(pc) ? PadMode::menu : PadMode::play;
}

std::optional<pc::PcKey> padKeyFor(const PadLayout& layout, int seat, PadControl control,
                                   PadMode mode) {
    if (seat < 1 || seat > 2) {
        return std::nullopt;
    }
    const SeatKeys& keys = layout.seats[seat];
    switch (control) {
        case PadControl::dpadUp:
        case PadControl::stickUp:
            return pcKeyOfMake(keys.up);
        case PadControl::dpadDown:
        case PadControl::stickDown:
            return pcKeyOfMake(keys.down);
        case PadControl::dpadLeft:
        case PadControl::stickLeft:
            return pcKeyOfMake(keys.left);
        case PadControl::dpadRight:
        case PadControl::stickRight:
            return pcKeyOfMake(keys.right);
        case PadControl::back:
            return escKey;
        default:
            break;
    }
    if (mode == PadMode::play) {
        if (control == PadControl::south || control == PadControl::rightTrigger) {
            return pcKeyOfMake(keys.fire);
        }
        return std::nullopt;
    }
    // Only menu mode gets here, and the triggers count like the buttons: either one gives Space.
    return control == PadControl::start ? f1Key : spaceKey;
}

PadMapper::Seat* PadMapper::seatFor(int32_t pad) {
    for (int s = 1; s <= 2; s++) {
        if (seats_[s].taken && seats_[s].pad == pad) {
            return &seats_[s];
        }
    }
    return nullptr;
}

int PadMapper::seatOf(int32_t pad) const {
    for (int s = 1; s <= 2; s++) {
        if (seats_[s].taken && seats_[s].pad == pad) {
            return s;
        }
    }
    return 0;
}

PadMapper::Bytes PadMapper::apply(const PadInput& input) {
    const int seat = seatOf(input.pad);
    switch (input.kind) {
        case PadInput::Kind::added:
            // A pad that already has a seat skips the loop, so a repeated `added` neither takes a
            // second seat nor wipes what the pad holds.
            for (int s = 1; s <= 2 && seat == 0; s++) {
                if (!seats_[s].taken) {
                    seats_[s] = Seat{};
                    seats_[s].taken = true;
                    seats_[s].pad = input.pad;
                    break;
                }
            }
            return {};
        case PadInput::Kind::removed: {
            Bytes bytes;
            if (seat != 0) {
                // The keys go up before the seat is wiped: `sending` is the only record of what to
                // let go, and without it holders_ would go on counting controls of a pad that is
                // gone.
                for (int c = 0; c < padControlCount; c++) {
                    append(bytes, release(seats_[seat], static_cast<PadControl>(c)));
                }
                seats_[seat] = Seat{};
            }
            return bytes;
        }
        case PadInput::Kind::button:
            // The stick's directions and the triggers come only from their axes.
            if (seat == 0 || static_cast<int>(input.control) >= padButtonCount) {
                return {};
            }
            return control(seat, input.control, input.pressed);
        case PadInput::Kind::axis:
            return seat == 0 ? Bytes{} : axis(seat, input.axis, input.value);
    }
    return {};
}

PadMapper::Bytes PadMapper::control(int seat, PadControl control, bool down) {
    bool& wasDown = seats_[seat].down[static_cast<int>(control)];
    if (wasDown == down) {
        return {};
    }
    // Kept even when the control has no key in this mode, because setMode() reads it to find what
    // is still held when a match begins.
    wasDown = down;
    return down ? press(seat, control) : release(seats_[seat], control);
}

PadMapper::Bytes PadMapper::press(int seat, PadControl control) {
    const std::optional<pc::PcKey> key = padKeyFor(layout_, seat, control, mode_);
    if (!key) {
        return {};
    }
    // Recorded even if another control already holds the key and no bytes go out, since this
    // control is counted too and must be counted down in its turn.
    seats_[seat].sending[static_cast<int>(control)] = key;
    // A key already held by another control (the d-pad and the stick both up) is not sent again.
    return holders_[holderIndex(*key)]++ == 0 ? pc::makeBytes(*key) : Bytes{};
}

PadMapper::Bytes PadMapper::release(Seat& seat, PadControl control) {
    std::optional<pc::PcKey>& key = seat.sending[static_cast<int>(control)];
    // A control that holds no key leaves the counts alone, so apply() and setMode() can call this
    // for every control, and letting go of a button after setMode() has released it does not count
    // down twice.
    if (!key) {
        return {};
    }
    const pc::PcKey released = *key;
    key.reset();
    // With the d-pad and the stick both up the count is 2: the first release makes it 1 and sends
    // nothing, the second makes it 0 and sends the break.
    return --holders_[holderIndex(released)] == 0 ? pc::breakBytes(released) : Bytes{};
}

PadMapper::Bytes PadMapper::stickAxis(int seat, PadControl negative, PadControl positive,
                                      int value) {
    const auto& down = seats_[seat].down;
    // At a travel of 10000 a direction that is down stays down (9000 or more), while one that is
    // up stays up (below 12540). Travel is an int, so negating -32768 gives 32768 without
    // overflow.
    const auto stays = [&](PadControl c, int travel) {
        return down[static_cast<int>(c)] ? travel >= stickReleaseBelow : travel >= stickPressAt;
    };
    const bool negativeDown = stays(negative, -value);
    const bool positiveDown = stays(positive, value);
    // Releases first: a stick flicked from one side to the other never holds both keys.
    Bytes bytes = negativeDown ? control(seat, positive, false) : control(seat, negative, false);
    // For a flick from full left to full right, the left key has gone up above, control() finds no
    // change here, and the right key goes down in the next step.
    append(bytes, control(seat, negative, negativeDown));
    append(bytes, control(seat, positive, positiveDown));
    return bytes;
}

PadMapper::Bytes PadMapper::axis(int seat, PadAxis axis, int value) {
    switch (axis) {
        case PadAxis::leftX:
            return stickAxis(seat, PadControl::stickLeft, PadControl::stickRight, value);
        case PadAxis::leftY:
            return stickAxis(seat, PadControl::stickUp, PadControl::stickDown, value);
        case PadAxis::leftTrigger:
        case PadAxis::rightTrigger: {
            const PadControl trigger =
                axis == PadAxis::leftTrigger ? PadControl::leftTrigger : PadControl::rightTrigger;
            // The threshold depends on the state before this value: 10000 keeps a pulled trigger
            // down but does not press one that is up.
            const bool wasDown = seats_[seat].down[static_cast<int>(trigger)];
            return control(seat, trigger,
                           value >= (wasDown ? triggerReleaseBelow : triggerPressAt));
        }
        default:
            return {};  // the right stick has nothing to do
    }
}

PadMapper::Bytes PadMapper::setMode(PadMode mode) {
    if (mode == mode_) {
        return {};
    }
    Bytes bytes;
    for (int s = 1; s <= 2; s++) {
        for (int c = 0; c < padControlCount; c++) {
            // Clears `sending` but not `down`, which still says what the pads report and is read
            // again below.
            append(bytes, release(seats_[s], static_cast<PadControl>(c)));
        }
    }
    // Must change before the presses below, which choose their keys by it: a south button held as
    // Space in the menu goes up above and comes down again as the fire key.
    mode_ = mode;
    if (mode == PadMode::play) {
        for (int s = 1; s <= 2; s++) {
            for (int c = 0; c < padControlCount; c++) {
                if (seats_[s].down[c]) {
                    append(bytes, press(s, static_cast<PadControl>(c)));
                }
            }
        }
    }
    return bytes;
}

void PadMapper::forgetHeld() {
    // Seats stay taken. `sending` and holders_ have to be cleared together, or a later release
    // would count down from 0 and wrap to 255. With `down` cleared too, a stick still pushed
    // counts as a new press at its next axis event.
    for (Seat& seat : seats_) {
        seat.down.fill(false);
        seat.sending.fill(std::nullopt);
    }
    holders_.fill(0);
}

}  // namespace platform
