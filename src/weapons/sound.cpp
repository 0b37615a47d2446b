#include "weapons/sound.h"

namespace weapons {

void queueSound(play::RoundState&, SoundEffect) {}
void advanceSound(play::RoundState&) {}

}  // namespace weapons
