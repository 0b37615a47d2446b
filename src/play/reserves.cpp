/*
 * Refills and limits the players' energy and shields, and derives the static in a view from low
 * energy. In a frame, base service comes during a player's turn, the clamp after both turns, and
 * the static just before each view is drawn. viewStatic is one flag for both players, so it has to
 * be used before the other player's update overwrites it.
 */
#include "play/reserves.h"

#include <cstdlib>

#include "pc/random.h"
#include "rounds/tank_images.h"

namespace play {

namespace {

constexpr int16_t reserveCap = 11400;
constexpr int16_t baseZone = 15;  // distance below this: the 29 x 29 square around the centre

bool inBaseZone(const rounds::RoundState& state, int player, int base) {
    return rounds::distance(
               static_cast<int16_t>(std::abs(state.tankX[player] - state.baseX[base])),
               static_cast<int16_t>(std::abs(state.tankY[player] - state.baseY[base]))) < baseZone;
}

void refill(int16_t& reserve, int16_t amount) {
    reserve = static_cast<int16_t>(reserve + amount);
    if (reserve > reserveCap) {
        reserve = reserveCap;
    }
}

}  // namespace

void serviceAtBases(rounds::RoundState& state, int player) {
    if (inBaseZone(state, player, player)) {
        refill(state.energy[player], 80);
        refill(state.shield[player], 40);
    }
    if (inBaseZone(state, player, 3 - player)) {
        refill(state.energy[player], 30);  // the other base gives energy only
    }
}

void clampReserves(rounds::RoundState& state) {
    for (int p = 1; p <= 2; p++) {
        // A floor of 1 does not save a tank: its next turn takes 2 off before testing for more
        // than 0. It does keep the range that updateViewStatic draws from at 1 or more.
        if (state.energy[p] < 1) {
            state.energy[p] = 1;
        }
        if (state.shield[p] < 1) {
            state.shield[p] = 1;
        }
    }
}

void updateViewStatic(rounds::RoundState& state, int player) {
    const int16_t e = state.energy[player];
    if (e < 3200) {
        // The draws are compared as unsigned words.
        if (e < 1400) {
            // The range shrinks with the energy while the threshold stays, so static becomes more
            // frequent as energy runs out.
            const auto r = static_cast<uint16_t>(pc::random(e));
            if (r < 80u) {
                state.staticFrames[player] = pc::random(5);
            }
        } else {
            const auto r = static_cast<uint16_t>(pc::random(e));
            if (r < 25u) {
                state.staticFrames[player] = pc::random(4);
            }
        }
    }
    if (state.staticFrames[player] > 0) {
        state.viewStatic = true;
        state.staticFrames[player]--;
    } else {
        state.viewStatic = false;
    }
}

}  // namespace play
