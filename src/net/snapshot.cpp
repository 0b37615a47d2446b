/*
 * Copies the round's state, match stats, World, video memory and random state into a Snapshot and
 * back; both functions must cover the same parts, or a replay starts from a mixture.
 */
#include "net/snapshot.h"

#include <cstring>

#include "pc/pc.h"
#include "world/world.h"

namespace net {

void capture(const rounds::RoundState& state, Snapshot& into) {
    into.state = state;
    into.stats = rounds::matchStats;
    into.world.resize(world::worldBytes);
    std::memcpy(into.world.data(), world::worldBase(), world::worldBytes);
    std::memcpy(into.video.data(), pc::pc().videoMemory(), into.video.size());
    into.random = pc::saveRandom();
}

void restore(const Snapshot& from, rounds::RoundState& state) {
    const bool soundOn = state.soundOn;
    const uint16_t lastTick = state.lastTick;  // the clock moves on whatever is replayed
    state = from.state;
    state.soundOn = soundOn;
    state.lastTick = lastTick;
    rounds::matchStats = from.stats;
    // `from` must have been through capture first: a fresh Snapshot's `world` is empty, and this
    // reads worldBytes from it.
    std::memcpy(world::worldBase(), from.world.data(), world::worldBytes);
    std::memcpy(pc::pc().videoMemory(), from.video.data(), from.video.size());
    pc::restoreRandom(from.random);
}

}  // namespace net
