#include "weapons/cannon.h"

namespace weapons {

void fireCannon(play::RoundState&, int) {}
void moveShots(play::RoundState&) {}
void drawShots(const play::RoundState&) {}
void eraseShots(const play::RoundState&) {}

}  // namespace weapons
