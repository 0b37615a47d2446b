/*
 * Reduces the round's state, the match statistics and the World to hashes, so that two runs can be
 * compared as a whole or field by field. stateFieldHashes makes one hash per named field, and
 * combineFieldHashes folds those into the single value of stateHash. The World goes in as bands of
 * rows, which a caller may also hash beforehand and pass in. Values are fed byte by byte in a
 * fixed order and width, so neither struct padding nor the machine's byte order affects the
 * result.
 */
#include "play/state_hash.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "world/world.h"

namespace play {

namespace {

constexpr uint64_t fnvOffset = 14695981039346656037ull;
constexpr uint64_t fnvPrime = 1099511628211ull;

// 64-bit FNV-1a, fed little-endian bytes of each value.
class Fnv {
  public:
    void byte(uint8_t b) {
        // The XOR comes before the multiplication; the other order is plain FNV-1 and gives
        // different hashes.
        hash_ ^= b;
        hash_ *= fnvPrime;
    }
    // Low byte first: 0x1234 goes in as 0x34, then 0x12.
    void u16(uint16_t v) {
        byte(static_cast<uint8_t>(v & 0xFF));
        byte(static_cast<uint8_t>(v >> 8));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void flag(bool v) { byte(v ? 1 : 0); }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; i++) {
            byte(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = fnvOffset;
};

// Players 1 and 2 only: element 0 of the per-player arrays is never used.
template <typename T, typename Feed>
uint64_t perPlayer(const rounds::PerPlayer<T>& values, Feed feed) {
    // A fresh hash for each field, so a change in one field leaves the hashes of the others alone
    // and the field that differs can be named.
    Fnv h;
    for (int p = 1; p <= 2; p++) {
        feed(h, values[p]);
    }
    return h.value();
}

uint64_t players16(const rounds::PerPlayer<int16_t>& values) {
    return perPlayer(values, [](Fnv& h, int16_t v) { h.i16(v); });
}

uint64_t playersFlag(const rounds::PerPlayer<bool>& values) {
    return perPlayer(values, [](Fnv& h, bool v) { h.flag(v); });
}

template <typename T, typename Feed>
uint64_t shotField(const rounds::PerPlayer<std::array<T, rounds::shotSlots + 1>>& values,
                   Feed feed) {
    Fnv h;
    for (int p = 1; p <= 2; p++) {
        // Slot 0 is left out just as player 0 is. All of player 1's slots come first, then all of
        // player 2's.
        for (int s = 1; s <= rounds::shotSlots; s++) {
            feed(h, values[p][s]);
        }
    }
    return h.value();
}

uint64_t one16(int16_t v) {
    Fnv h;
    h.i16(v);
    return h.value();
}

uint64_t oneFlag(bool v) {
    Fnv h;
    h.flag(v);
    return h.value();
}

uint64_t burstsHash(const rounds::RoundState& state) {
    Fnv h;
    for (int i = 1; i <= rounds::burstSlots; i++) {
        const rounds::DebrisBurst& b = state.bursts[i];
        // The flag is hashed but does not gate the rest: what an inactive burst still holds counts
        // too. setUpRound only clears the flag, so leftovers of an earlier round stay part of the
        // hash.
        h.flag(b.active);
        h.i16(b.count);
        h.i16(b.lifetime);
        h.i16(b.age);
        // The raw count is already hashed above; the clamp only bounds the loop. A negative count
        // reads no particles, and one that is too large stops at the last particle slot.
        const int count = std::clamp<int>(b.count, 0, rounds::burstParticles);
        for (int k = 1; k <= count; k++) {
            h.i16(b.x[k]);
            h.i16(b.y[k]);
            h.i16(b.dx[k]);
            h.i16(b.dy[k]);
        }
    }
    return h.value();
}

uint64_t soundQueueHash(const rounds::RoundState& state) {
    Fnv h;
    // The whole queue goes in, wherever soundPos stands, and here element 0 counts as well.
    for (uint16_t slot : state.soundQueue) {
        h.u16(slot);
    }
    return h.value();
}

uint64_t worldBandOf(int band) {
    Fnv h;
    // With the 64 rows a band that the field names show, band 2 covers rows 128 to 191. The band
    // is not checked here, so callers must keep it from 0 to worldBandCount - 1.
    for (int y = band * worldBandRows; y < (band + 1) * worldBandRows; y++) {
        const uint8_t* row = world::worldRows[y];
        for (int i = 0; i < world::worldRowBytes; i++) {
            h.byte(row[i]);
        }
    }
    return h.value();
}

// Matched with the hashes in stateFieldHashes by position alone: 33 fields, then 8 bands. lastTick
// is not among them, so two runs that started at different tick counts can still hash alike.
constexpr std::string_view fieldNames[] = {"soundOn",
                                           "matchOver",
                                           "markerPos",
                                           "baseX",
                                           "baseY",
                                           "roundOver",
                                           "roundEndCountdown",
                                           "meterPhase",
                                           "tankX",
                                           "tankY",
                                           "tankDir",
                                           "moving",
                                           "digDelay",
                                           "energy",
                                           "shield",
                                           "energyShown",
                                           "shieldShown",
                                           "staticFrames",
                                           "fireDelay",
                                           "shotX",
                                           "shotY",
                                           "shotDir",
                                           "soundQueue",
                                           "soundPos",
                                           "bursts",
                                           "burstsInUse",
                                           "roundNumber",
                                           "wins",
                                           "shotsFired",
                                           "shotsHit",
                                           "metersDug",
                                           "metersTravelled",
                                           "alive",
                                           "world0-63",
                                           "world64-127",
                                           "world128-191",
                                           "world192-255",
                                           "world256-319",
                                           "world320-383",
                                           "world384-447",
                                           "world448-511"};
constexpr int worldBands = world::worldHeight / worldBandRows;
// Callers size their band arrays by worldBandCount while the loop below runs to worldBands, so a
// change to just one of them must not compile.
static_assert(worldBands == worldBandCount);

}  // namespace

uint64_t worldBandHash(int band) {
    return worldBandOf(band);
}

// Walks the whole World on each call. A caller that knows which rows changed can keep the bands,
// renew single ones with worldBandHash and use the other overload.
std::vector<FieldHash> stateFieldHashes(const rounds::RoundState& state) {
    std::array<uint64_t, worldBandCount> bands{};
    for (int band = 0; band < worldBands; band++) {
        bands[band] = worldBandOf(band);
    }
    return stateFieldHashes(state, bands);
}

std::vector<FieldHash> stateFieldHashes(const rounds::RoundState& state,
                                        const std::array<uint64_t, worldBandCount>& bands) {
    // The statistics come from the global record, not from `state`. Hashing a saved RoundState
    // therefore mixes it with the statistics of the moment, unless those are put back as well.
    const rounds::MatchStats& stats = rounds::matchStats;
    // A new field needs its entry at the same place here and in fieldNames. Two swapped entries
    // would pass the size check and only put the wrong names on the hashes.
    std::vector<uint64_t> hashes = {
        oneFlag(state.soundOn),
        oneFlag(state.matchOver),
        one16(state.markerPos),
        players16(state.baseX),
        players16(state.baseY),
        oneFlag(state.roundOver),
        one16(state.roundEndCountdown),
        one16(state.meterPhase),
        players16(state.tankX),
        players16(state.tankY),
        perPlayer(state.tankDir, [](Fnv& h, rounds::Direction d) { h.byte(d); }),
        playersFlag(state.moving),
        players16(state.digDelay),
        players16(state.energy),
        players16(state.shield),
        players16(state.energyShown),
        players16(state.shieldShown),
        players16(state.staticFrames),
        players16(state.fireDelay),
        shotField(state.shotX, [](Fnv& h, int16_t v) { h.i16(v); }),
        shotField(state.shotY, [](Fnv& h, int16_t v) { h.i16(v); }),
        shotField(state.shotDir, [](Fnv& h, rounds::Direction d) { h.byte(d); }),
        soundQueueHash(state),
        one16(static_cast<int16_t>(state.soundPos)),
        burstsHash(state),
        one16(state.burstsInUse),
        one16(stats.roundNumber),
        players16(stats.wins),
        players16(stats.shotsFired),
        players16(stats.shotsHit),
        players16(stats.metersDug),
        players16(stats.metersTravelled),
        playersFlag(stats.alive),
    };
    for (uint64_t band : bands) {
        hashes.push_back(band);
    }
    assert(hashes.size() == std::size(fieldNames));
    std::vector<FieldHash> fields;
    for (size_t i = 0; i < std::size(fieldNames); i++) {
        // Where asserts are compiled out, at() still throws if there are fewer hashes than names.
        fields.push_back({fieldNames[i], hashes.at(i)});
    }
    return fields;
}

uint64_t stateHash(const rounds::RoundState& state) {
    return combineFieldHashes(stateFieldHashes(state));
}

std::string frameHashLine(int round, int frame, uint64_t hash) {
    // Sixteen digits and the terminating zero. Leading zeros are kept, so round 1, frame 12 and
    // hash 0xab give "1 12 00000000000000ab".
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::to_string(round) + ' ' + std::to_string(frame) + ' ' + hex;
}

// Only the hashes go in, in list order: renaming a field leaves the result as it was, while
// moving, adding or dropping one changes it.
uint64_t combineFieldHashes(const std::vector<FieldHash>& fields) {
    Fnv h;
    for (const FieldHash& field : fields) {
        h.u64(field.hash);
    }
    return h.value();
}

std::vector<std::string_view> stateFieldNames() {
    return {std::begin(fieldNames), std::end(fieldNames)};
}

}  // namespace play
