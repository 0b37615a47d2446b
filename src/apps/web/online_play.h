// The page's backend for playing a friend: the browser's own, and while a friend's page is
// linked, the network game in front of it, which looks after the link in every wait. The link
// is taken up and let go only while the menu waits for a key, where no match or network wait
// is under way.
#pragma once

#include <cstdint>
#include <memory>

#include "net/net_game.h"
#include "net/peer_backend.h"
#include "platform/web/web_backend.h"
#include "play/match.h"

namespace web {

class OnlinePlay final : public pc::Backend {
  public:
    // `localHashes`: the page prints each frame's hash with it in local play; online, every
    // frame both pages confirmed is printed instead, as "hash ROUND FRAME HASH".
    OnlinePlay(platform::web::WebBackend& web, play::FrameObserver localHashes);
    ~OnlinePlay() override;

    uint64_t now() override { return web_.now(); }
    void pump(pc::Pc& pc, pc::PumpReason reason) override { front().pump(pc, reason); }
    void waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) override;
    void waitForInput(pc::Pc& pc) override { front().waitForInput(pc); }
    void speaker(uint16_t hz) override { web_.speaker(hz); }

    // A network game runs (its match, or its title).
    bool linked() const { return game_ != nullptr; }

    // At the program's end, while the PC is still there: says goodbye to the friend's page.
    void close();

  private:
    pc::Backend& front() { return peer_ ? static_cast<pc::Backend&>(*peer_) : web_; }
    void followLink();
    void begin();
    void end();
    void reportMatch();

    platform::web::WebBackend& web_;
    play::FrameObserver localHashes_;
    std::unique_ptr<net::NetGame> game_;
    std::unique_ptr<net::PeerBackend> peer_;
    uint64_t framesReported_ = 0;
};

}  // namespace web
