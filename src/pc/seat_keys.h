// The keys each player's seat plays, as make codes of the program's key table. The program that
// runs on the PC names them; whatever presses keys for a player (a gamepad, the computer player)
// reads them here and knows nothing else of the program.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct SeatKeys {
    uint8_t up = 0, down = 0, left = 0, right = 0, fire = 0;  // 0: none
    uint8_t otherDown = 0;  // a second down key the keyboard has (pads play only `down`)
};

struct SeatLayout {
    std::array<SeatKeys, 3> seats{};  // 1 Blue, 2 Green
};

}  // namespace pc
