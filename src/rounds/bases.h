// The two bases: placed once per match, drawn into the World every round.
#pragma once

#include <cstdint>

#include "rounds/round_state.h"

namespace rounds {

// Resets MatchStats and chooses baseX/baseY far enough apart.
void placeBases(RoundState& state);
// Writes both bases into the World, Blue first.
void drawBases(const RoundState& state);

// The placement's acceptance test for two centres.
bool basesFarApart(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace rounds
