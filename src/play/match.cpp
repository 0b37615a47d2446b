#include "play/match.h"

namespace play {

MatchStats matchStats;

void playMatch() {}
void setUpRound(RoundState&) {}
void showRoundBanner() {}
void runFrame(RoundState&) {}

}  // namespace play
