// Network play's messages over the page's data channels to a friend's page. The browser has made
// the link (ICE, DTLS) before this exists; the seed came with the invitation.
#pragma once

#include <deque>

#include "net/transport.h"

namespace web {

class ChannelTransport final : public net::Transport {
  public:
    ChannelTransport();
    ~ChannelTransport() override;
    ChannelTransport(const ChannelTransport&) = delete;
    ChannelTransport& operator=(const ChannelTransport&) = delete;

    // Waiting hands the thread to the browser, which takes in the messages meanwhile.
    void service(uint32_t milliseconds) override;
    bool connected() const override { return !gone_; }
    bool peerGone() const override { return gone_; }
    // A silent friend is waited for, with the notice, as long as over any other link.
    uint64_t silentMilliseconds() const override { return silent_; }
    std::string goneReason() const override { return goneReason_; }
    bool isHost() const override { return isHost_; }
    uint64_t seed() const override { return seed_; }
    void send(const net::Message& message, bool reliable) override;
    void flush() override {}
    std::optional<net::Message> receive() override;
    net::LinkStats stats() const override { return stats_; }
    void close() override;
    std::string waitingText() const override { return "waiting for the other player"; }

  private:
    void takeArrived();

    bool isHost_ = false;
    bool gone_ = false;
    uint64_t seed_ = 0;
    uint64_t silent_ = 0;
    std::string goneReason_;
    std::deque<net::Message> inbox_;
    net::LinkStats stats_;
};

}  // namespace web
