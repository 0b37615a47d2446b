// The match: round loop, round banner and the frame loop.
#pragma once

#include "play/round_state.h"

namespace play {

// Plays a whole match; returns in text mode with the screen cleared and the overview dismissed.
void playMatch();
void setUpRound(RoundState& state);
void showRoundBanner();
// Frame steps 1..13 (everything but the wait for the tick and the frame marker), so that tests,
// benchmarks and the soak can run play without pacing.
void runFrame(RoundState& state);

}  // namespace play
