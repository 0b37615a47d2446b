// The title screen with the menu box and, after a match, the statistics.
#pragma once

#include <cstdint>

namespace shell {

void drawTitleScreen();

// Hits per 100 shots, truncated toward zero; no shots count as one. Exact for every pair of
// 16-bit counters, including counters that have wrapped negative.
int32_t percentHit(int16_t shotsHit, int16_t shotsFired);

}  // namespace shell
