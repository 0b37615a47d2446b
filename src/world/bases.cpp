/*
 * Clears the match statistics, starts at round 1 and sets fixed positions for the bases.
 */
#include "world/bases.h"

namespace world {

void placeBases(play::RoundState& state) {
    play::matchStats = play::MatchStats{};
    play::matchStats.roundNumber = 1;
    state.baseX = {0, 300, 700};
    state.baseY = {0, 250, 250};
}

void drawBases(const play::RoundState&) {}

}  // namespace world
