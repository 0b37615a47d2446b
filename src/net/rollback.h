// Input exchange with rollback: each frame runs at once with this machine's keys and the other
// player's predicted (as they were last known); when their real keys differ, the game goes back
// to that frame's snapshot and plays forward again, unseen and unheard. A round ends only once
// every frame of it is confirmed by both players' keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/key_link.h"
#include "net/protocol.h"
#include "net/snapshot.h"
#include "play/match.h"
#include "play/state_hash.h"

namespace net {

// The most frames a side runs on predicted keys before it waits for the other.
inline constexpr int maxFramesAhead = 8;

// The hashes of the game after a frame that both sides compare: the sound switch, each
// player's own, left out. With the snapshot the frame started from and the hashes of that
// state, only the World's bands the frame changed are hashed again.
std::vector<play::FieldHash> sharedFieldHashes(rounds::RoundState& state, const Snapshot* before,
                                               const std::vector<play::FieldHash>* previous);

// What the exchange needs of the link.
class PeerLink {
  public:
    virtual void send(const Message& message, bool reliable) = 0;
    // Lets the link take in what arrived (handing it back through Rollback::take) and keeps the
    // window alive, waiting up to `milliseconds`.
    virtual void wait(uint32_t milliseconds) = 0;
    virtual bool peerGone() const = 0;

  protected:
    ~PeerLink() = default;
};

// Why a match ended early.
enum class MatchEnd : uint8_t { none, peerGone, desync };

struct RollbackStats {
    uint64_t frames = 0;          // frames played forward
    uint64_t replayedFrames = 0;  // frames played again after a wrong prediction
    uint64_t rollbacks = 0;
    uint64_t stalls = 0;       // frames that had to wait for the other player's keys
    uint64_t stallMicros = 0;  // time spent so
    uint64_t longestStallMicros = 0;
    uint64_t slowdowns = 0;  // ticks given up to let the other catch up
    int deepestRollback = 0;
};

class Rollback : public play::FrameHook {
  public:
    // Frames both sides confirmed (the other's hash for it has been compared with ours), with
    // this side's field hashes, in order. A round ends only once every frame of it is so.
    using ConfirmedFrame =
        std::function<void(const std::vector<play::FieldHash>& fields, int round, int frame)>;

    Rollback(PeerLink& link, int ownPlayer, ConfirmedFrame onConfirmed);

    void beforeFrame(rounds::RoundState& state, int round, int frame) override;
    void afterFrame(rounds::RoundState& state, int round, int frame) override;

    // A message of the match from the other side.
    void take(const Message& message);
    // For the testing of the desync detection: the World changes on this side alone after
    // this frame of this round.
    void corruptAfter(int round, int frame) { corruptAt_ = {round, frame}; }
    // One pause for both games: either side starts it, either side ends it.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Told when the other side pauses or goes on.
    void setPauseListener(std::function<void(bool paused)> listener) {
        pauseListener_ = std::move(listener);
    }

    MatchEnd matchEnd() const { return end_; }
    // The frame both sides first differ at, after a desync.
    std::pair<int, int> desyncFrame() const { return desyncAt_; }
    const RollbackStats& stats() const { return stats_; }

  private:
    static constexpr int ring = 64;  // frames of keys and hashes kept; > maxInputsPerMessage
    static constexpr int history = 16;

    struct Slot {
        Snapshot before;  // the game as the frame found it
        std::vector<play::FieldHash> fieldsAfter;
    };

    void startRound(int round);
    enum class Send : uint8_t { now, ifDue, reliably };
    void sendInputs(Send how);
    uint8_t remoteFor(int frame) const;
    void runAgain(rounds::RoundState& state, int from);
    void hashFrame(rounds::RoundState& state, int frame);
    void resolve(rounds::RoundState& state);
    void confirm();
    void compareHash(int frame, uint64_t theirs);
    // Both sides confirmed every frame up to `frame`: the unsettled ones go out.
    void settle(int frame);
    void stop(rounds::RoundState& state, MatchEnd why);
    void waitForPeer(uint32_t milliseconds);
    void takeInputs(const Inputs& inputs);
    void takeHashes(const Hashes& hashes);

    PeerLink& link_;
    KeyLink keys_;
    ConfirmedFrame onConfirmed_;
    int round_ = -1;
    int current_ = 0;       // the frame the live game is after
    int liveFrame_ = 0;     // the frame the match loop is at (later, if a replay ended sooner)
    int remoteLatest_ = 0;  // every frame of the other's keys up to here has arrived
    int peerAck_ = 0;       // the other has all of ours up to here
    int confirmed_ = 0;
    std::array<uint8_t, ring> local_{}, remote_{}, predicted_{};
    std::array<Slot, history> slots_;
    std::array<uint64_t, ring> ownHash_{};
    std::map<int, uint64_t> theirHashes_;  // frames of this round not confirmed here yet
    // Frames confirmed here whose hash has not met the other's yet, and those that have.
    std::map<int, std::vector<play::FieldHash>> unsettled_;
    std::set<int> compared_;
    int settled_ = 0;  // every frame up to here went out
    std::vector<FrameHashEntry> hashesToSend_;
    std::pair<int, int> corruptAt_{-1, -1};
    std::pair<int, int> desyncAt_{-1, -1};
    MatchEnd end_ = MatchEnd::none;
    bool paused_ = false;
    std::function<void(bool)> pauseListener_;
    uint64_t lastSent_ = 0;
    int remoteAdvantage_ = 0;  // how far the other was ahead of our keys, as it last said
    int lastSlowdown_ = 0;
    double leadAverage_ = 0;  // how much further ahead of the other's keys we are than it of ours
    RollbackStats stats_;
};

}  // namespace net
