// Energy, shields, base service and view static.
#pragma once

#include "rounds/round_state.h"

namespace play {

void serviceAtBases(rounds::RoundState& state, int player);
void clampReserves(rounds::RoundState& state);
void updateViewStatic(rounds::RoundState& state, int player);

}  // namespace play
