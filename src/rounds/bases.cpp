#include "rounds/bases.h"

#include <cstdlib>

#include "pc/random.h"
#include "rounds/tank_images.h"
#include "world/world.h"

namespace rounds {

namespace {

constexpr int16_t inside = 16;  // half the width of the open square
constexpr int16_t wall = 17;    // offset of the walls from the centre
constexpr int16_t gap = 3;      // half the opening, a tank's width

void drawBase(int16_t bx, int16_t by, world::TerrainColor c) {
    for (int16_t x = bx - inside; x <= bx + inside; x++) {
        for (int16_t y = by - inside; y <= by + inside; y++) {
            world::worldSet(x, y, 0);
        }
    }
    // The openings in the top and bottom walls are left as the World has them.
    for (int16_t x = bx - wall; x <= bx - gap - 1; x++) {
        world::worldSet(x, by - wall, c);
        world::worldSet(x, by + wall, c);
    }
    for (int16_t x = bx + wall; x >= bx + gap + 1; x--) {
        world::worldSet(x, by - wall, c);
        world::worldSet(x, by + wall, c);
    }
    for (int16_t y = by - inside; y <= by + inside; y++) {
        world::worldSet(bx - wall, y, c);
        world::worldSet(bx + wall, y, c);
    }
}

}  // namespace

bool basesFarApart(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const auto dx = static_cast<int16_t>(std::abs(x1 - x2));
    const auto dy = static_cast<int16_t>(std::abs(y1 - y2));
    return distance(dx, dy) > 100;
}

void placeBases(RoundState& state) {
    MatchStats& stats = matchStats;
    stats.roundNumber = 1;
    for (int p = 1; p <= 2; p++) {
        // alive keeps the last round's values: the title reads them after a match.
        stats.wins[p] = 0;
        stats.shotsFired[p] = 0;
        stats.shotsHit[p] = 0;
        stats.metersDug[p] = 0;
        stats.metersTravelled[p] = 0;
    }
    do {
        state.baseX[1] = static_cast<int16_t>(pc::random(704) + 160);
        state.baseY[1] = static_cast<int16_t>(pc::random(192) + 160);
        state.baseX[2] = static_cast<int16_t>(pc::random(704) + 160);
        state.baseY[2] = static_cast<int16_t>(pc::random(192) + 160);
    } while (!basesFarApart(state.baseX[1], state.baseY[1], state.baseX[2], state.baseY[2]));
}

void drawBases(const RoundState& state) {
    for (int p = 1; p <= 2; p++) {
        drawBase(state.baseX[p], state.baseY[p], static_cast<world::TerrainColor>(8 + p));
    }
}

}  // namespace rounds
