// What the window and the page show of a network game, outside the emulated screen: with whom
// and as which tank while the two are connected, and that the other player went, until a key.
#pragma once

#include <string>

namespace platform {

class NetworkStatus {
  public:
    // `peer`: the other player's address as this side reaches it; `ourTank`: "Blue" or "Green".
    void connected(std::string peer, std::string ourTank);
    void peerGone();
    // The notice of the other player's going has been seen.
    void keyPressed();
    void setInMatch(bool inMatch) { inMatch_ = inMatch; }
    // While the other player is silent: what to say of the wait ("Waiting for the other
    // player... 7 s"); empty once they are back.
    void setSilence(std::string notice) { silence_ = std::move(notice); }

    // The line at the top of the picture; empty when there is none.
    std::string banner() const;
    // The notice in the middle of the picture; empty when there is none.
    std::string notice() const;

  private:
    enum class Phase : uint8_t { none, connected, gone, alone };
    Phase phase_ = Phase::none;
    std::string peer_, ourTank_;
    bool inMatch_ = false;
    std::string silence_;
};

}  // namespace platform
