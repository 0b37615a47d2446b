// A fingerprint of the game after a frame: same input, same game, on every build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rounds/round_state.h"

namespace play {

// One part of the state and its hash. The World comes in bands of 64 rows, so a difference can
// be found without comparing whole Worlds.
struct FieldHash {
    std::string_view name;
    uint64_t hash;
};

// RoundState without its per-turn scratch fields, the match statistics and the World, field by
// field in a fixed order. lastTick is left out too: it is a reading of the BIOS clock, which
// starts at the time of day, and only its changes pace the game. Fields are fed value by value,
// never as raw bytes with padding, so the result is the same with every compiler and optimisation
// level.
std::vector<FieldHash> stateFieldHashes(const rounds::RoundState& state);

// The World's bands: rows 64 * band .. 64 * band + 63, the last fields of stateFieldHashes.
inline constexpr int worldBandRows = 64;
inline constexpr int worldBandCount = 8;
uint64_t worldBandHash(int band);
// The same as stateFieldHashes with the World's band hashes already known (network play
// hashes again only the bands a frame changed).
std::vector<FieldHash> stateFieldHashes(const rounds::RoundState& state,
                                        const std::array<uint64_t, worldBandCount>& bands);

// All of it in one 64-bit value (FNV-1a over the field hashes in their order).
uint64_t stateHash(const rounds::RoundState& state);
// The same from the field hashes already made.
uint64_t combineFieldHashes(const std::vector<FieldHash>& fields);

// A frame's hash as the runner's --frame-hashes file and the page's console give it:
// "ROUND FRAME HASH", the hash as 16 hex digits.
std::string frameHashLine(int round, int frame, uint64_t hash);

// The field names in the order stateFieldHashes gives them.
std::vector<std::string_view> stateFieldNames();

}  // namespace play
