// The whole World shrunk onto one screen after a match.
#pragma once

#include "play/round_state.h"

namespace world {

// Shows the overview with the bases marked, waits for any key, returns in cleared text mode.
void showWorldOverview(const play::RoundState& state);

}  // namespace world
