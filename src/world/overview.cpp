/*
 * Returns at once, without drawing or waiting for a key.
 */
#include "world/overview.h"

namespace world {

void showWorldOverview(const play::RoundState&) {}

}  // namespace world
