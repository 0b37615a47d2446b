// The sound-effect queue that the play loop steps through on the speaker.
#pragma once

#include <cstdint>

#include "rounds/round_state.h"

namespace weapons {

enum class SoundEffect : uint8_t {
    ShotStopped = 0,
    Dig = 1,
    TankHit = 2,
    TankDestroyed = 3,
    ShotFired = 4,
    Blocked = 5,
};

void queueSound(rounds::RoundState& state, SoundEffect effect);
void advanceSound(rounds::RoundState& state);

}  // namespace weapons
