// The cannon: firing, shots in flight and their hits.
#pragma once

#include "play/round_state.h"

namespace weapons {

void fireCannon(play::RoundState& state, int player);
void moveShots(play::RoundState& state);
void drawShots(const play::RoundState& state);
void eraseShots(const play::RoundState& state);

}  // namespace weapons
