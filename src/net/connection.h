// The link to the other game over ENet (UDP): the host listens for one player who knows the
// join code, the joiner connects; then both exchange messages of protocol.h. Packets from anyone
// but the connected peer, and packets that do not decode, are dropped and counted.
// The window's and the runner's transport; the page has its own.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "net/join_code.h"
#include "net/protocol.h"
#include "net/transport.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace net {

// bytesSent and bytesReceived in its LinkStats are UDP payload, ENet's headers included.
class Connection final : public Transport {
  public:
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Listens on `port` (all IPv4 addresses). The peer is accepted later, during service().
    static std::variant<std::unique_ptr<Connection>, std::string> host(uint16_t port,
                                                                       const JoinCode& code,
                                                                       uint64_t seed);
    // Connects and shakes hands within a few seconds; the error says why not, in one line.
    static std::variant<std::unique_ptr<Connection>, std::string> join(
        const HostAndPort& where, const JoinCode& code, uint16_t version = protocolVersion);

    void service(uint32_t milliseconds) override;
    bool connected() const override { return peer_ != nullptr && verified_; }
    bool peerGone() const override { return gone_; }
    bool isHost() const override { return isHost_; }
    uint64_t seed() const override { return seed_; }
    uint16_t port() const;
    // The other side's address as this side reaches it ("10.0.0.2"); empty before it is known.
    std::string peerAddress() const override;
    const JoinCode& code() const { return code_; }

    void send(const Message& message, bool reliable) override;
    void flush() override;
    std::optional<Message> receive() override;
    LinkStats stats() const override;
    // Says goodbye and waits a moment for the peer to hear it.
    void close() override;
    // The join code and the port.
    std::string waitingText() const override;

  private:
    Connection() = default;
    void onConnect(ENetPeer* peer, uint32_t data);
    void dropSilentVisitors();
    void onReceive(ENetPeer* peer, const uint8_t* data, size_t length);
    void onDisconnect(ENetPeer* peer);
    void handshake(ENetPeer* peer, const Message& message);
    void refuse(ENetPeer* peer, RefuseReason reason);
    static int intercept(ENetHost* host, ENetEvent* event);
    void markGone();

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;  // the one peer messages are taken from
    bool isHost_ = false;
    bool verified_ = false;
    bool gone_ = false;
    JoinCode code_{};
    uint64_t seed_ = 0;
    uint64_t lastHeard_ = 0;  // milliseconds, steady clock
    std::deque<Message> inbox_;
    LinkStats stats_;
    // For the joiner's handshake.
    std::optional<Refuse> refused_;
    bool welcomed_ = false;
};

}  // namespace net
