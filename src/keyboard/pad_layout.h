// The players' keys as a gamepad or the computer player plays them.
#pragma once

#include "pc/seat_keys.h"

namespace keyboard {

// Each seat's direction and fire keys from the key table; Blue's down key is X, and S on the
// keyboard besides.
pc::SeatLayout padLayout();

}  // namespace keyboard
