#include "net/rollback.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "play/match.h"
#include "rounds/round_state.h"
#include "world/world.h"

namespace net {

namespace {

// One tick's wait, the way a side that runs ahead falls back a frame.
constexpr uint32_t tickMilliseconds = 55;
// How often a side ahead may fall back: seldom enough that nobody feels it.
constexpr int framesBetweenSlowdowns = 8;
// While waiting, keys are sent again this often, not at every look at the link.
constexpr uint64_t resendMicros = 25'000;

uint64_t microsNow() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

constexpr size_t bandBytes = size_t{play::worldBandRows} * world::worldRowBytes;

}  // namespace

// The hash both sides agree on: the sound switch is each player's own. Only the World's bands
// that differ from `before` (the World the frame started from, whose hashes are in `previous`)
// are hashed again: most frames change one or two of them.
std::vector<play::FieldHash> sharedFieldHashes(rounds::RoundState& state, const Snapshot* before,
                                               const std::vector<play::FieldHash>* previous) {
    std::array<uint64_t, play::worldBandCount> bands{};
    const uint8_t* now = world::worldBase();
    for (int b = 0; b < play::worldBandCount; b++) {
        const size_t at = static_cast<size_t>(b) * bandBytes;
        const bool same = before != nullptr && previous != nullptr &&
                          std::memcmp(now + at, before->world.data() + at, bandBytes) == 0;
        bands[b] = same ? (*previous)[previous->size() - play::worldBandCount + b].hash
                        : play::worldBandHash(b);
    }
    const bool soundOn = state.soundOn;
    state.soundOn = true;
    std::vector<play::FieldHash> fields = play::stateFieldHashes(state, bands);
    state.soundOn = soundOn;
    return fields;
}

Rollback::Rollback(PeerLink& link, int ownPlayer, ConfirmedFrame onConfirmed)
    : link_(link), keys_(ownPlayer), onConfirmed_(std::move(onConfirmed)) {}

void Rollback::startRound(int round) {
    round_ = round;
    current_ = liveFrame_ = remoteLatest_ = peerAck_ = confirmed_ = 0;
    remoteAdvantage_ = lastSlowdown_ = 0;
    leadAverage_ = 0;
    local_.fill(0);
    remote_.fill(0);
    predicted_.fill(0);
    theirHashes_.clear();
    hashesToSend_.clear();
    unsettled_.clear();
    compared_.clear();
    settled_ = 0;
}

void Rollback::waitForPeer(uint32_t milliseconds) {
    link_.wait(milliseconds);
}

uint8_t Rollback::remoteFor(int frame) const {
    if (frame <= remoteLatest_) {
        return remote_[frame % ring];
    }
    return remoteLatest_ > 0 ? remote_[remoteLatest_ % ring] : 0;  // as they were last known
}

void Rollback::beforeFrame(rounds::RoundState& state, int round, int frame) {
    if (keys_.matchBegun()) {
        keys_.attach();
        end_ = MatchEnd::none;
    }
    if (frame == 1) {
        startRound(round);
    }
    if (end_ != MatchEnd::none) {
        keys_.present(0, 0);
        return;
    }
    link_.wait(0);
    // Too far ahead of what the other has sent: wait for them rather than guess further.
    const uint64_t waitStart = microsNow();
    bool stalled = false;
    while ((frame - remoteLatest_ > maxFramesAhead || paused()) && !link_.peerGone()) {
        stalled = stalled || !paused();
        waitForPeer(5);
        sendInputs(Send::ifDue);  // the other may be waiting for ours as well
    }
    if (stalled) {
        stats_.stalls++;
        stats_.stallMicros += microsNow() - waitStart;
        stats_.longestStallMicros = std::max(stats_.longestStallMicros, microsNow() - waitStart);
    }
    // Ahead of the other by more than it is of us: fall back a tick now and then, so that
    // neither side plays on guesses more than the round trip asks.
    // The difference is twice the lead; averaged, so that jitter alone slows nobody.
    leadAverage_ += (frame - remoteLatest_ - remoteAdvantage_ - leadAverage_) / 16;
    if (leadAverage_ >= 2 && frame - lastSlowdown_ >= framesBetweenSlowdowns) {
        lastSlowdown_ = frame;
        leadAverage_ -= 2;  // one tick given up takes that much of the lead
        stats_.slowdowns++;
        // Up to a tick, and no longer than the other takes to catch up.
        const uint64_t until = microsNow() + tickMilliseconds * 1000;
        while (microsNow() < until && !link_.peerGone() && remoteLatest_ < frame - 1) {
            waitForPeer(5);
        }
    }
    if (link_.peerGone()) {
        stop(state, MatchEnd::peerGone);
        keys_.present(0, 0);
        return;
    }
    current_ = frame;
    local_[frame % ring] = keys_.localKeys();
    sendInputs(Send::now);
    predicted_[frame % ring] = remoteFor(frame);
    capture(state, slots_[frame % history].before);
    keys_.present(local_[frame % ring], predicted_[frame % ring]);
    stats_.frames++;
}

void Rollback::sendInputs(Send how) {
    const uint64_t now = microsNow();
    if (current_ == 0 || (how == Send::ifDue && now - lastSent_ < resendMicros)) {
        return;
    }
    lastSent_ = now;
    Inputs inputs;
    inputs.round = static_cast<uint16_t>(round_);
    inputs.ack = static_cast<FrameNumber>(remoteLatest_);
    const int first = std::max(peerAck_ + 1, current_ - static_cast<int>(maxInputsPerMessage) + 1);
    inputs.first = static_cast<FrameNumber>(first);
    for (int f = first; f <= current_; f++) {
        inputs.keys.push_back(local_[f % ring]);
    }
    if (!inputs.keys.empty()) {
        link_.send(inputs, how == Send::reliably);
    }
    if (!hashesToSend_.empty()) {
        Hashes hashes{static_cast<uint16_t>(round_), {}};
        for (const FrameHashEntry& entry : hashesToSend_) {
            hashes.entries.push_back(entry);
            if (hashes.entries.size() == maxHashesPerMessage) {
                link_.send(hashes, true);
                hashes.entries.clear();
            }
        }
        if (!hashes.entries.empty()) {
            link_.send(hashes, true);
        }
        hashesToSend_.clear();
    }
}

void Rollback::hashFrame(rounds::RoundState& state, int frame) {
    if (corruptAt_ == std::pair{round_, frame}) {
        world::worldBase()[world::worldBytes / 2] ^= 0x11;  // a dirt pixel turns to another
    }
    const std::vector<play::FieldHash>& previous = slots_[(frame - 1) % history].fieldsAfter;
    const bool known = frame > 1 && previous.size() > play::worldBandCount;
    slots_[frame % history].fieldsAfter = sharedFieldHashes(
        state, known ? &slots_[frame % history].before : nullptr, known ? &previous : nullptr);
}

void Rollback::afterFrame(rounds::RoundState& state, int, int frame) {
    if (end_ != MatchEnd::none) {
        state.roundOver = state.matchOver = true;
        return;
    }
    liveFrame_ = frame;
    hashFrame(state, frame);
    link_.wait(0);
    resolve(state);
    // The round is over only if both players' keys say so, and both sides confirmed it all.
    while (state.roundOver && settled_ < current_ && end_ == MatchEnd::none) {
        if (link_.peerGone()) {
            stop(state, MatchEnd::peerGone);
            break;
        }
        waitForPeer(5);
        sendInputs(Send::ifDue);
        resolve(state);
    }
    // Leaving the round, this side sends nothing more of it: the last keys must arrive.
    sendInputs(state.roundOver ? Send::reliably : Send::now);
    if (end_ != MatchEnd::none) {
        state.roundOver = state.matchOver = true;
    }
}

void Rollback::resolve(rounds::RoundState& state) {
    const int known = std::min(remoteLatest_, current_);
    for (int f = confirmed_ + 1; f <= known; f++) {
        if (predicted_[f % ring] != remote_[f % ring]) {
            runAgain(state, f);
            break;
        }
    }
    confirm();
}

// Back to the frame that was guessed wrong, and forward again to where the game was, unseen
// and unheard. A round whose end the other's keys bring forward ends there.
void Rollback::runAgain(rounds::RoundState& state, int from) {
    // Up to the frame the loop is at, even when an earlier replay had ended the round sooner.
    const int to = liveFrame_;
    stats_.rollbacks++;
    stats_.deepestRollback = std::max(stats_.deepestRollback, to - from + 1);
    const bool soundOn = state.soundOn;
    keys_.hideLocalOnlyKeys();
    restore(slots_[from % history].before, state);
    state.soundOn = false;
    for (int f = from; f <= to; f++) {
        if (f > from) {
            capture(state, slots_[f % history].before);
        }
        predicted_[f % ring] = remoteFor(f);
        keys_.present(local_[f % ring], predicted_[f % ring]);
        play::runFrame(state);
        play::stepFrameMarker(state);
        current_ = f;
        stats_.replayedFrames++;
        state.soundOn = soundOn;
        hashFrame(state, f);
        state.soundOn = false;
        if (state.roundOver) {
            break;
        }
    }
    state.soundOn = soundOn;
    keys_.showLocalOnlyKeys();
    // The next frame starts from the keys of this one, as a frame played forward does.
    keys_.present(local_[current_ % ring], predicted_[current_ % ring]);
}

void Rollback::confirm() {
    const int known = std::min(remoteLatest_, current_);
    while (confirmed_ < known && end_ == MatchEnd::none) {
        const int f = ++confirmed_;
        const std::vector<play::FieldHash>& fields = slots_[f % history].fieldsAfter;
        const uint64_t hash = play::combineFieldHashes(fields);
        ownHash_[f % ring] = hash;
        unsettled_[f] = fields;
        hashesToSend_.push_back({static_cast<FrameNumber>(f), hash});
        if (const auto theirs = theirHashes_.find(f); theirs != theirHashes_.end()) {
            compareHash(f, theirs->second);
            theirHashes_.erase(theirs);
        }
    }
}

void Rollback::compareHash(int frame, uint64_t theirs) {
    if (end_ != MatchEnd::none) {
        return;
    }
    const auto unsettled = unsettled_.find(frame);
    const bool waiting = unsettled != unsettled_.end();
    const uint64_t ours =
        waiting ? play::combineFieldHashes(unsettled->second) : ownHash_[frame % ring];
    if (waiting) {
        compared_.insert(frame);
        settle(settled_);
    }
    if (ours != theirs) {
        desyncAt_ = {round_, frame};
        end_ = MatchEnd::desync;
        link_.send(Desync{static_cast<uint16_t>(round_), static_cast<FrameNumber>(frame)}, true);
    }
}

void Rollback::settle(int frame) {
    while (true) {
        const int next = settled_ + 1;
        const auto fields = unsettled_.find(next);
        if (fields == unsettled_.end() || (next > frame && !compared_.contains(next))) {
            return;
        }
        if (onConfirmed_) {
            onConfirmed_(fields->second, round_, next);
        }
        unsettled_.erase(fields);
        compared_.erase(next);
        settled_ = next;
    }
}

void Rollback::stop(rounds::RoundState& state, MatchEnd why) {
    if (end_ == MatchEnd::none) {
        end_ = why;
    }
    state.roundOver = state.matchOver = true;
}

void Rollback::setPaused(bool paused) {
    if (paused != paused_) {
        paused_ = paused;
        link_.send(Pause{paused}, true);
    }
}

void Rollback::take(const Message& message) {
    if (const Inputs* inputs = std::get_if<Inputs>(&message)) {
        takeInputs(*inputs);
    } else if (const Hashes* hashes = std::get_if<Hashes>(&message)) {
        takeHashes(*hashes);
    } else if (const Desync* desync = std::get_if<Desync>(&message)) {
        // Also of the round just left: the other may compare its last frames after this side.
        if (end_ == MatchEnd::none) {
            desyncAt_ = {desync->round, desync->frame};
            end_ = MatchEnd::desync;
            // The other compared that frame, so it confirmed it, and we did to send our hash.
            if (desync->round == round_) {
                settle(desync->frame);
            }
        }
    } else if (const Pause* pause = std::get_if<Pause>(&message)) {
        if (paused_ != pause->paused) {
            paused_ = pause->paused;
            if (pauseListener_) {
                pauseListener_(paused_);
            }
        }
    }
}

// Keys of another round are old news or early; the other side sends them again until told.
void Rollback::takeInputs(const Inputs& inputs) {
    if (inputs.round != round_) {
        return;
    }
    // In 64 bits: the numbers are the other side's, and may be anything a 32-bit field holds.
    const int64_t first = inputs.first, ack = inputs.ack;
    const int64_t last = first + static_cast<int64_t>(inputs.keys.size()) - 1;
    peerAck_ = static_cast<int>(std::max<int64_t>(peerAck_, std::min<int64_t>(ack, current_)));
    remoteAdvantage_ = static_cast<int>(std::clamp<int64_t>(last - ack, 0, maxFramesAhead));
    // Only what follows on from what we have, and never further ahead than a side may run.
    const int64_t until = std::min<int64_t>(last, current_ + maxFramesAhead + 1);
    for (int64_t f = remoteLatest_ + 1; f <= until; f++) {
        if (f < first) {
            break;
        }
        remote_[f % ring] = inputs.keys[static_cast<size_t>(f - first)];
        remoteLatest_ = static_cast<int>(f);
    }
}

void Rollback::takeHashes(const Hashes& hashes) {
    if (hashes.round != round_) {
        return;
    }
    for (const FrameHashEntry& entry : hashes.entries) {
        const int64_t f = entry.frame;
        if (f <= confirmed_) {
            // However late it comes, a frame not settled yet waits for it.
            if (f > confirmed_ - ring || unsettled_.contains(static_cast<int>(f))) {
                compareHash(static_cast<int>(f), entry.hash);
            }
        } else if (f <= current_ + maxFramesAhead + 1 && theirHashes_.size() < ring) {
            theirHashes_[static_cast<int>(f)] = entry.hash;
        }
    }
}

}  // namespace net
