// The players' keys as the gamepads play them.
#pragma once

#include "platform/pad_mapper.h"

namespace keyboard {

// Each seat's direction and fire keys from the key table; Blue's down key is X, and S on the
// keyboard besides.
platform::PadLayout padLayout();

}  // namespace keyboard
