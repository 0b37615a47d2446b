/*
 * Checks which tones the sound effects put into the 256-slot ring of the round state, and what the
 * speaker then receives. queueSound writes tones into slots ahead of soundPos; advanceSound moves
 * one slot on, plays that slot and leaves it cleared behind. Some tests read the slots directly,
 * others step the ring and collect the tones recorded by the headless backend. The random effects
 * are compared with a second implementation run from the same seed.
 */
#include "weapons/sound.h"

#include <vector>

#include "combat_fixture.h"

namespace {

using weapons::SoundEffect;

class SoundTest : public testing_support::CombatFixture {
  protected:
    // Tones the speaker was given by the next `steps` steps (0: switched off).
    std::vector<uint16_t> play(int steps) {
        // The backend's list keeps tones from earlier calls, so this size marks where the new ones
        // begin. With sound on, a silent slot is recorded too, as 0.
        const size_t before = backend->tones().size();
        for (int i = 0; i < steps; i++) {
            weapons::advanceSound(state);
        }
        std::vector<uint16_t> heard;
        for (size_t i = before; i < backend->tones().size(); i++) {
            heard.push_back(backend->tones()[i].hz);
        }
        return heard;
    }
    int busySlots() const {
        int n = 0;
        for (uint16_t hz : state.soundQueue) {
            n += hz != 0;
        }
        return n;
    }
};

TEST_F(SoundTest, ShotStoppedOnAnEmptyQueuePlaysEveryOtherStep) {
    // The tones go to +2, +4, +6 and +8. The first step plays +1, so nine steps begin and end
    // silent.
    weapons::queueSound(state, SoundEffect::ShotStopped);
    EXPECT_EQ(play(9), (std::vector<uint16_t>{0, 70, 0, 90, 0, 110, 0, 130, 0}));
    EXPECT_EQ(busySlots(), 0);  // every step clears the slot it leaves
}

TEST_F(SoundTest, FixedScoresAndOverwrites) {
    struct Case {
        const char* name;
        std::vector<SoundEffect> effects;  // queued in this order, in one turn
        std::vector<uint16_t> slots;       // +1, +2, ... afterwards
    };
    const Case cases[] = {
        {"dig", {SoundEffect::Dig}, {40, 0}},
        {"shot fired", {SoundEffect::ShotFired}, {5000, 0}},
        // A tank that fires and then digs: the shot is not heard.
        {"fired then dig", {SoundEffect::ShotFired, SoundEffect::Dig}, {40, 0}},
        {"blocked", {SoundEffect::Blocked}, {0, 40, 45, 40, 45, 40, 45, 0}},
        // The odd slots of ShotStopped keep what they held.
        {"blocked then stopped",
         {SoundEffect::Blocked, SoundEffect::ShotStopped},
         {0, 70, 45, 90, 45, 110, 45, 130, 0}},
    };
    for (const Case& c : cases) {
        // Slots that an effect leaves alone must read 0 here, not a tone of the previous case.
        state.soundQueue.fill(0);
        for (SoundEffect effect : c.effects) {
            weapons::queueSound(state, effect);
        }
        for (size_t k = 0; k < c.slots.size(); k++) {
            EXPECT_EQ(slotAhead(static_cast<int>(k) + 1), c.slots[k]) << c.name << " +" << k + 1;
        }
    }
}

TEST_F(SoundTest, BlockedEveryFrameKeepsTheRattleGoing) {
    std::vector<uint16_t> heard;
    for (int frame = 0; frame < 4; frame++) {
        // Blocked writes +2 to +7 and leaves +1 alone. The first write fills slots 2 to 7; after
        // three steps the second fills 5 to 10, so slot 4 still holds the first write's 40 and
        // bridges the gap.
        weapons::queueSound(state, SoundEffect::Blocked);
        for (uint16_t hz : play(3)) {
            heard.push_back(hz);
        }
    }
    // Each write starts again two slots ahead: after the first silent slot it never stops.
    EXPECT_EQ(heard, (std::vector<uint16_t>{0, 40, 45, 40, 40, 45, 40, 40, 45, 40, 40, 45}));
}

TEST_F(SoundTest, SlotsWrapAroundTheRing) {
    // From 250 the tones fall on 252, 254, 256 and 258, and the last two wrap to 0 and 2. Eight
    // steps then end at 258 - 256 = 2.
    state.soundPos = 250;
    weapons::queueSound(state, SoundEffect::ShotStopped);
    EXPECT_EQ(state.soundQueue[252], 70);
    EXPECT_EQ(state.soundQueue[254], 90);
    EXPECT_EQ(state.soundQueue[0], 110);
    EXPECT_EQ(state.soundQueue[2], 130);
    EXPECT_EQ(play(8), (std::vector<uint16_t>{0, 70, 0, 90, 0, 110, 0, 130}));
    EXPECT_EQ(state.soundPos, 2);
}

// The sweeps, written out from their rule, with the same draws.
std::array<uint16_t, 256> referenceSweeps(uint64_t seed, int sweeps, int32_t range, int tones,
                                          bool destroyed) {
    pc::seedRandom(seed);
    std::array<uint16_t, 256> slots{};
    for (int i = 0; i < sweeps; i++) {
        const int s = pc::random(range);
        for (int j = 1; j <= tones; j++) {
            // The draw s is the spacing of the tones in 1/256 slots. With s = 100, tones 1 to 3
            // share slot 1 and tone 4 reaches slot 2; where tones share a slot, the later one
            // wins.
            const int slot = (256 + (j - 1) * s) / 256;
            slots[slot] = static_cast<uint16_t>(destroyed ? 40 + j * (s / 128) : 40 + 15 * j);
        }
    }
    // Written last, because the first tone of each sweep lands in slot 1 whatever was drawn.
    slots[1] = 1000;
    return slots;
}

TEST_F(SoundTest, RandomSweepsOfHitAndDestruction) {
    struct Case {
        SoundEffect effect;
        int sweeps;
        int32_t range;
        int tones;
        // The last slot the largest draw can reach: (256 + 6 * 847) / 256 = 20 for a hit, (256 +
        // 21 * 1023) / 256 = 84 for a destruction.
        int reach;
        // A hit runs from 40 + 15 to 40 + 15 * 7. A destruction stays at 40 when s is below 128
        // and ends at most at 40 + 22 * 7.
        uint16_t lowest, highest;
    };
    const Case cases[] = {
        {SoundEffect::TankHit, 4, 848, 7, 20, 55, 145},
        {SoundEffect::TankDestroyed, 40, 1024, 22, 84, 40, 194},
    };
    for (const Case& c : cases) {
        for (uint64_t seed : {1u, 2u, 3u, 99u}) {
            const bool destroyed = c.effect == SoundEffect::TankDestroyed;
            const auto expected = referenceSweeps(seed, c.sweeps, c.range, c.tones, destroyed);
            // Read after the reference has drawn and before the reseed, so the effect is held to
            // the same number of draws.
            const uint64_t draws = pc::randomDraws();

            state.soundQueue.fill(0);
            state.soundPos = 0;
            pc::seedRandom(seed);
            weapons::queueSound(state, c.effect);
            EXPECT_EQ(pc::randomDraws(), draws) << "one draw per sweep";
            EXPECT_EQ(state.soundQueue, expected) << "seed " << seed;

            EXPECT_EQ(state.soundQueue[1], 1000);
            for (int k = 2; k < 256; k++) {
                const uint16_t hz = state.soundQueue[k];
                if (k > c.reach) {
                    EXPECT_EQ(hz, 0) << k;
                } else if (hz != 0) {
                    EXPECT_GE(hz, c.lowest);
                    EXPECT_LE(hz, c.highest);
                }
            }
        }
    }
}

TEST_F(SoundTest, WithSoundOffTheQueueRunsButTheSpeakerIsLeftAlone) {
    weapons::queueSound(state, SoundEffect::ShotFired);
    state.soundOn = false;
    EXPECT_TRUE(play(3).empty());
    EXPECT_EQ(state.soundPos, 3);
    EXPECT_EQ(busySlots(), 0);
    // Switched on again, whatever lies ahead plays.
    weapons::queueSound(state, SoundEffect::Dig);
    // Dig was queued while sound was still off: the switch silences the speaker, not the writing
    // of the queue.
    state.soundOn = true;
    EXPECT_EQ(play(2), (std::vector<uint16_t>{40, 0}));
}

}  // namespace
