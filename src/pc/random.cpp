#include "pc/random.h"

#include <chrono>
#include <random>

namespace pc {

namespace {

std::mt19937 generator;  // the standard Mersenne Twister: same sequence on every library
uint64_t draws = 0;

}  // namespace

void seedRandom(uint64_t seed) {
    generator.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    draws = 0;
}

uint64_t timeOfDaySeed() {
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

int16_t random(int32_t n) {
    if (n < 1) {
        return 0;
    }
    const uint32_t range = static_cast<uint32_t>(n);
    // Reject the top sliver that would make some remainders more likely than others.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % range + 1) % range;
    uint32_t value;
    do {
        value = generator();
        draws++;
    } while (value > limit);
    return static_cast<int16_t>(value % range);
}

uint64_t randomDraws() {
    return draws;
}

RandomState saveRandom() {
    return {generator, draws};
}

void restoreRandom(const RandomState& state) {
    generator = state.generator;
    draws = state.draws;
}

}  // namespace pc
