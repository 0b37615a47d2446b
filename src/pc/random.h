// The program's single pseudo-random generator (the run time's random(n)).
#pragma once

#include <cstdint>
#include <random>

namespace pc {

// Seeds the generator; the game seeds it once from the time of day.
void seedRandom(uint64_t seed);
// A seed from the time of day.
uint64_t timeOfDaySeed();
// A uniformly distributed integer 0 <= r < n, for every n >= 1 (no modulo bias); 0 for n < 1.
int16_t random(int32_t n);

// Draws taken since seeding: a cheap fingerprint of how the generator was used.
uint64_t randomDraws();

// The generator's whole state, so that network play can go back to an earlier frame.
struct RandomState {
    std::mt19937 generator;
    uint64_t draws = 0;
};
RandomState saveRandom();
void restoreRandom(const RandomState& state);

}  // namespace pc
