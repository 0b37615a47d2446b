#include "platform/rewritable_tones.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// How finely a rewrite can start: it renders again from the last snapshot before a change.
constexpr int64_t snapshotEvery = 256;

}  // namespace

RewritableTones::RewritableTones(int rate) : synth_(rate) {
    synth_.setGain(gain_, false);
}

int64_t RewritableTones::rewindTo(double at) {
    if (at >= static_cast<double>(end_)) {
        return end_;
    }
    // The snapshot at or before `at`; the first one when `at` lies before every snapshot (the
    // output has played further than asked: nothing earlier can change any more).
    auto it = std::upper_bound(
        snapshots_.begin(), snapshots_.end(), at,
        [](double value, const Snapshot& s) { return value < static_cast<double>(s.at); });
    if (it != snapshots_.begin()) {
        --it;
    }
    return it == snapshots_.end() ? end_ : it->at;
}

int64_t RewritableTones::change(double at, uint16_t hz) {
    if (!snapshots_.empty()) {
        at = std::max(at, static_cast<double>(snapshots_.front().at));  // no earlier than kept
    }
    while (!changes_.empty() && changes_.back().at >= at) {
        changes_.pop_back();
    }
    changes_.push_back({at, hz});
    return rewindTo(at);
}

int64_t RewritableTones::setGain(float gain, int64_t from) {
    gain_ = std::clamp(gain, 0.0f, 1.0f);
    return rewindTo(static_cast<double>(from));
}

void RewritableTones::render(int64_t from, int count, float* out) {
    if (from != end_) {
        // Back to the synth's state at `from`, which a snapshot holds.
        auto it = std::find_if(snapshots_.begin(), snapshots_.end(),
                               [&](const Snapshot& s) { return s.at == from; });
        if (it == snapshots_.end()) {
            std::fill(out, out + count, 0.0f);  // not a place that change() named
            return;
        }
        synth_ = it->synth;
        snapshots_.erase(it, snapshots_.end());
        end_ = from;
    }
    synth_.setGain(gain_);
    std::vector<ToneSynth::Change> due;
    int done = 0;
    while (done < count) {
        if (end_ % snapshotEvery == 0) {
            snapshots_.push_back({end_, synth_});
        }
        const int n =
            static_cast<int>(std::min<int64_t>(count - done, snapshotEvery - end_ % snapshotEvery));
        due.clear();
        const double start = static_cast<double>(end_);
        for (const Change& c : changes_) {
            if (c.at >= start + n) {
                break;
            }
            if (c.at >= start) {
                due.push_back({c.at - start, c.hz});
            }
        }
        synth_.render(out + done, n, due.data(), static_cast<int>(due.size()));
        end_ += n;
        done += n;
    }
}

void RewritableTones::played(int64_t played) {
    // Keep the snapshot at or before `played`, so that a rewrite can still start there.
    while (snapshots_.size() > 1 && snapshots_[1].at <= played) {
        snapshots_.pop_front();
    }
    const double kept =
        snapshots_.empty() ? static_cast<double>(end_) : static_cast<double>(snapshots_.front().at);
    while (!changes_.empty() && changes_.front().at < kept) {
        changes_.pop_front();
    }
}

}  // namespace platform
