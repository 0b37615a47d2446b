// Energy, shields, base service and view static.
#pragma once

#include "play/round_state.h"

namespace play {

void serviceAtBases(RoundState& state, int player);
void clampReserves(RoundState& state);
void updateViewStatic(RoundState& state, int player);

}  // namespace play
