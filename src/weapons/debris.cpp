#include "weapons/debris.h"

namespace weapons {

void startBurst(play::RoundState&, int16_t, int16_t, int16_t, int16_t) {}
void updateBursts(play::RoundState&) {}
void destroyTank(play::RoundState&, int, int16_t, int16_t) {}

}  // namespace weapons
