/*
 * Keeps the phase of a network game and makes the banner and the notice from it afresh at each
 * call. A connected game becomes gone when the peer leaves, and a key then makes it alone, which
 * shows neither text.
 */
#include "platform/network_status.h"

namespace platform {

void NetworkStatus::connected(std::string peer, std::string ourTank) {
    phase_ = Phase::connected;
    peer_ = std::move(peer);
    ourTank_ = std::move(ourTank);
}

void NetworkStatus::peerGone() {
    // A peer's going counts only while connected, so a repeated report can't bring back a notice
    // already dismissed.
    if (phase_ == Phase::connected) {
        phase_ = Phase::gone;
    }
}

void NetworkStatus::keyPressed() {
    if (phase_ == Phase::gone) {
        phase_ = Phase::alone;
    }
}

std::string NetworkStatus::banner() const {
    if (phase_ != Phase::connected || inMatch_) {
        return {};
    }
    return "Network game" + (peer_.empty() ? "" : " with " + peer_) + ": you play " + ourTank_;
}

std::string NetworkStatus::notice() const {
    if (phase_ == Phase::connected && !silence_.empty()) {
        return silence_;
    }
    if (phase_ != Phase::gone) {
        return {};
    }
    return "The other player" + (peer_.empty() ? "" : " (" + peer_ + ")") + " is gone: press a key";
}

}  // namespace platform
