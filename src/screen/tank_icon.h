// The game's icon: Blue's tank pointing north, in the play palette, enlarged with sharp pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace screen {

// A `size` x `size` RGBA picture (bytes R, G, B, A), transparent around the tank.
std::vector<uint8_t> drawTankIcon(int size);

}  // namespace screen
