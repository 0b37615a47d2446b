/*
 * Builds a fresh seat layout from the constant key table on each call, narrowing the 16-bit scan
 * codes to bytes.
 */
#include "keyboard/pad_layout.h"

#include "keyboard/key_state.h"

namespace keyboard {

pc::SeatLayout padLayout() {
    pc::SeatLayout layout;
    for (int p = 1; p <= 2; p++) {
        layout.seats[p] = {static_cast<uint8_t>(keyAssignment.upKey[p]),
                           static_cast<uint8_t>(keyAssignment.downKey[p]),
                           static_cast<uint8_t>(keyAssignment.leftKey[p]),
                           static_cast<uint8_t>(keyAssignment.rightKey[p]),
                           static_cast<uint8_t>(keyAssignment.fireKey[p])};
    }
    // Set after the loop, because assigning a whole seat there would overwrite it.
    layout.seats[1].otherDown = static_cast<uint8_t>(blueAlternateDownKey);
    return layout;
}

}  // namespace keyboard
