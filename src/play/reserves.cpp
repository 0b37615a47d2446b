#include "play/reserves.h"

namespace play {

void serviceAtBases(RoundState&, int) {}
void clampReserves(RoundState&) {}
void updateViewStatic(RoundState& state, int) {
    state.viewStatic = false;
}

}  // namespace play
