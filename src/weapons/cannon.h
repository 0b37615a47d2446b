// The cannon: firing, shots in flight and their hits.
#pragma once

#include "rounds/round_state.h"

namespace weapons {

void fireCannon(rounds::RoundState& state, int player);
void moveShots(rounds::RoundState& state);
void drawShots(const rounds::RoundState& state);
void eraseShots(const rounds::RoundState& state);

}  // namespace weapons
