// The two bases: placed once per match, drawn into the World every round.
#pragma once

#include "play/round_state.h"

namespace world {

// Resets MatchStats and chooses baseX/baseY far enough apart.
void placeBases(play::RoundState& state);
// Writes both bases into the World, Blue first.
void drawBases(const play::RoundState& state);

}  // namespace world
