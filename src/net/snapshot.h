// Everything a frame of play reads or writes, copied aside and put back, so that network play
// can return to an earlier frame and play it again with the other player's real keys.
#pragma once

#include <array>
#include <vector>

#include "pc/random.h"
#include "pc/video_card.h"
#include "rounds/round_state.h"

namespace net {

struct Snapshot {
    rounds::RoundState state;
    rounds::MatchStats stats;
    std::vector<uint8_t> world;
    std::array<uint8_t, pc::VideoCard::memorySize> video{};
    pc::RandomState random;
};

// Into `into`, reusing its storage.
void capture(const rounds::RoundState& state, Snapshot& into);
// Puts the game back as captured. The sound switch stays as it is now: it belongs to this
// machine's player, not to the shared game.
void restore(const Snapshot& from, rounds::RoundState& state);

}  // namespace net
