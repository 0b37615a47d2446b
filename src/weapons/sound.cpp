#include "weapons/sound.h"

#include "pc/pc.h"
#include "pc/random.h"

namespace weapons {

namespace {

// The slot k places ahead of the one being played.
uint16_t& slotAhead(rounds::RoundState& state, int k) {
    return state.soundQueue[(state.soundPos + k) % rounds::soundSlots];
}

// Tones placed at positions that advance by a random fraction of a slot (8 fractional bits), so
// the effect crackles differently every time. A small step piles tones into one slot, the last
// one written staying.
void sweep(rounds::RoundState& state, int32_t range, int tones,
           uint16_t (*frequency)(int j, int s)) {
    int a = 256;
    const int s = pc::random(range);
    for (int j = 1; j <= tones; j++) {
        slotAhead(state, a / 256) = frequency(j, s);
        a += s;
    }
}

uint16_t hitTone(int j, int) {
    return static_cast<uint16_t>(40 + 15 * j);
}

uint16_t destroyedTone(int j, int s) {
    return static_cast<uint16_t>(40 + j * (s / 128));
}

}  // namespace

void queueSound(rounds::RoundState& state, SoundEffect effect) {
    switch (effect) {
        case SoundEffect::ShotStopped:
            // The odd slots between the tones are left as they are.
            slotAhead(state, 2) = 70;
            slotAhead(state, 4) = 90;
            slotAhead(state, 6) = 110;
            slotAhead(state, 8) = 130;
            break;
        case SoundEffect::Dig:
            slotAhead(state, 1) = 40;
            break;
        case SoundEffect::TankHit:
            for (int i = 0; i < 4; i++) {
                sweep(state, 848, 7, hitTone);
            }
            slotAhead(state, 1) = 1000;
            break;
        case SoundEffect::TankDestroyed:
            for (int i = 0; i < 40; i++) {
                sweep(state, 1024, 22, destroyedTone);
            }
            slotAhead(state, 1) = 1000;
            break;
        case SoundEffect::ShotFired:
            slotAhead(state, 1) = 5000;
            break;
        case SoundEffect::Blocked:
            for (int k = 2; k <= 7; k++) {
                slotAhead(state, k) = (k % 2 == 0) ? 40 : 45;
            }
            break;
    }
}

void advanceSound(rounds::RoundState& state) {
    // Clearing the slot we leave keeps the ring silent beyond what effects wrote.
    state.soundQueue[state.soundPos] = 0;
    state.soundPos = static_cast<uint16_t>((state.soundPos + 1) % rounds::soundSlots);
    if (!state.soundOn) {
        return;  // the queue runs on; the speaker is left as it was
    }
    const uint16_t hz = state.soundQueue[state.soundPos];
    if (hz != 0) {
        pc::pc().speakerOn(hz);
    } else {
        pc::pc().speakerOff();
    }
}

}  // namespace weapons
