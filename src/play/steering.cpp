#include "play/steering.h"

namespace play {

void steerTank(RoundState&, int) {}
world::TerrainClass footprintClass(int16_t, int16_t, Direction) {
    return 0;
}
void digSwath(int16_t, int16_t, int16_t) {}

}  // namespace play
