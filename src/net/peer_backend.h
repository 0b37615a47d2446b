// The backend the game runs on in network play: the real one, with the link to the other game
// looked after in every wait, so that nothing waits by spinning and nothing goes unanswered.
#pragma once

#include "net/net_game.h"
#include "pc/pc.h"

namespace net {

class PeerBackend : public pc::Backend {
  public:
    // `virtualClock`: the inner backend's time only moves when the program waits (headless);
    // it is then held to the pace of real time, as a window's is, so that two games meet,
    // unless `unpaced`: then matches run as fast as the exchange of keys lets them (a test of a
    // round of hours).
    PeerBackend(pc::Backend& inner, NetGame& game, bool virtualClock, bool unpaced = false);

    uint64_t now() override { return inner_.now(); }
    void pump(pc::Pc& pc, pc::PumpReason reason) override;
    void waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) override;
    void waitForInput(pc::Pc& pc) override;
    void speaker(uint16_t hz) override { inner_.speaker(hz); }

  private:
    // Real time for a moment of the inner backend's time.
    uint64_t realFor(uint64_t innerMicros) const;
    // True when the link pressed a key meanwhile.
    bool sleepUntilReal(uint64_t realMicros, NetGame::Waiting waiting);

    pc::Backend& inner_;
    NetGame& game_;
    bool virtualClock_;
    bool unpaced_;
    int64_t offset_ = 0;  // real minus virtual, never less: a late game does not rush to catch up
};

}  // namespace net
