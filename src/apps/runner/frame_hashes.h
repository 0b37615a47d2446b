// Frame hashes of a run: one line per frame of play, "ROUND FRAME HASH" with the hash of the game
// state after the frame as 16 hex digits. Beside them, optionally, the hash of each part of the
// state, so that a replay that goes wrong can say what went wrong.
//
// The field file starts with "fields NAME NAME ..."; then one line per frame, "ROUND FRAME" and
// "INDEX:HHHH" for each field whose 16-bit fold changed since the previous frame (all of them
// on the first line).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "play/state_hash.h"
#include "rounds/round_state.h"

namespace runner {

// Writes the lines, installed as the match loop's frame observer for its lifetime unless
// `observe` is false (then whoever observes calls record).
class FrameHashRecorder {
  public:
    // Either stream may be null; with both null nothing is observed.
    FrameHashRecorder(std::ostream* hashes, std::ostream* fields, bool observe = true);
    ~FrameHashRecorder();
    FrameHashRecorder(const FrameHashRecorder&) = delete;
    FrameHashRecorder& operator=(const FrameHashRecorder&) = delete;

    void record(const rounds::RoundState& state, int round, int frame);
    // The same from field hashes made elsewhere (network play's confirmed frames).
    void recordFields(const std::vector<play::FieldHash>& fields, int round, int frame);

  private:
    static void observe(const rounds::RoundState& state, int round, int frame, void* context);

    bool observing_;
    std::ostream* hashes_;
    std::ostream* fields_;
    std::vector<uint16_t> last_;
};

struct FrameHash {
    int round;
    int frame;
    uint64_t hash;
};

// The frame hashes written above; nullopt and the 1-based number of the first bad line in
// `badLine`.
std::optional<std::vector<FrameHash>> readFrameHashes(std::istream& in, int* badLine = nullptr);

struct FrameFields {
    int round;
    int frame;
    std::vector<uint16_t> fields;  // every field, in the order of `names`
};

struct FieldHashFile {
    std::vector<std::string> names;
    std::vector<FrameFields> frames;
};

std::optional<FieldHashFile> readFieldHashes(std::istream& in, int* badLine = nullptr);

// A field's 64-bit hash folded to the 16 bits the field file keeps.
uint16_t foldFieldHash(uint64_t hash);

}  // namespace runner
