// The match: round loop, round banner and the frame loop.
#pragma once

#include <array>
#include <cstdint>

#include "rounds/round_state.h"

namespace play {

// Text colours the round banner sweeps across "ROUND".
inline constexpr std::array<uint8_t, 6> roundBannerColors = {12, 13, 9, 10, 14, 6};

// Plays a whole match; returns in text mode with the screen cleared and the overview dismissed.
void playMatch();
// The same on a record the caller keeps, so tests and the soak can watch and steer the match
// (it is reset at the start).
void playMatch(rounds::RoundState& state);

// Watches play frame by frame (the frame hashes of replays, the soak). Called after every frame,
// once the tick has been waited for and the marker drawn, with the round being played and the
// frame's number in that round from 1. Nothing else happens between two frames, so the World it
// sees is also the one the next frame starts from. nullptr removes it.
using FrameObserver = void (*)(const rounds::RoundState& state, int round, int frame,
                               void* context);
void setFrameObserver(FrameObserver observer, void* context = nullptr);

// Network play's hold on the frame loop. beforeFrame may set the keys the frame reads;
// afterFrame may go back to an earlier frame and play forward again through runFrame and
// stepFrameMarker, or wait: the state it leaves is what the loop goes on from, roundOver
// included, so a round ends only on what both players' keys decided. The observer sees the
// frame after afterFrame. nullptr removes it.
class FrameHook {
  public:
    virtual void beforeFrame(rounds::RoundState& state, int round, int frame) = 0;
    virtual void afterFrame(rounds::RoundState& state, int round, int frame) = 0;

  protected:
    ~FrameHook() = default;
};
void setFrameHook(FrameHook* hook);
void setUpRound(rounds::RoundState& state);
void showRoundBanner();
// One frame of play without the wait for the tick and the frame marker, so that tests,
// benchmarks and the soak can run play without pacing.
void runFrame(rounds::RoundState& state);
// The end of every frame: waits until the BIOS tick count differs from lastTick.
void waitForNextTick(rounds::RoundState& state);
// After the wait: the marker cell on the second row while the 2 key is held.
void stepFrameMarker(rounds::RoundState& state);
// After the frame loop: the last views, back to text mode, tanks, shots and debris out of the
// World, and the round counted.
void endRound(rounds::RoundState& state);

}  // namespace play
