// The link to the other game over ENet (UDP): the host listens for one player who knows the
// join code, the joiner connects; both run a key exchange bound to the code (code_exchange.h),
// and from then on every datagram either way, ENet's own included, carries a seal under the
// session's keys (datagram_seal.h). Then both exchange messages of protocol.h. Datagrams from
// anyone but the peer, unsealed or badly sealed ones, and messages that do not decode are
// dropped and counted.
// The window's and the runner's transport; the page has its own.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/code_exchange.h"
#include "net/datagram_seal.h"
#include "net/guess_limits.h"
#include "net/join_code.h"
#include "net/link_handshake.h"
#include "net/outage.h"
#include "net/protocol.h"
#include "net/transport.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace net {

// How long a joiner's handshake may take, on the listening clock: enough for a few lost
// datagrams on a slow link.
inline constexpr uint32_t handshakeMilliseconds = 20'000;
// Of which the first answer of a game at all may take this long.
inline constexpr uint32_t firstAnswerMilliseconds = 10'000;

// bytesSent and bytesReceived in its LinkStats are UDP payload, ENet's headers and the seals
// included.
class Connection final : public Transport {
  public:
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Listens on `port` (all IPv4 addresses). The peer is accepted later, during service().
    static std::variant<std::unique_ptr<Connection>, std::string> host(uint16_t port,
                                                                       const JoinCode& code,
                                                                       uint64_t seed);
    // Connects and shakes hands; the error says why not, in one line.
    static std::variant<std::unique_ptr<Connection>, std::string> join(
        const HostAndPort& where, const JoinCode& code, uint16_t version = protocolVersion);

    void service(uint32_t milliseconds) override;
    bool connected() const override { return peer_ != nullptr && verified_; }
    // The peer was there and is not any more (closed, or silent for outageLimitMilliseconds).
    bool peerGone() const override { return gone_; }
    uint64_t silentMilliseconds() const override;
    std::string goneReason() const override { return goneReason_; }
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

    // For ENet's callback only: seals the datagram in `buffers` (ENetBuffer) if it goes to the
    // peer.
    void sealOutgoing(ENetHost* host, const void* buffers, size_t count);

  private:
    // A host's caller that has not proven the code yet.
    struct Visitor {
        ENetPeer* peer = nullptr;
        uint64_t since = 0;  // listening clock
        std::unique_ptr<CodeExchange> exchange;
        std::unique_ptr<DatagramOpener> opener;
        LinkKeys keys;
        bool sealed = false;  // has sent sealed datagrams: unsealed ones are forged
    };

    Connection() = default;
    void onConnect(ENetPeer* peer, uint32_t data);
    void onReceive(ENetPeer* peer, const uint8_t* data, size_t length);
    void onDisconnect(ENetPeer* peer);
    void hostHandshake(Visitor& visitor, const uint8_t* data, size_t length);
    void joinerHandshake(const uint8_t* data, size_t length);
    void sendHandshake(ENetPeer* peer, const HandshakeMessage& message);
    void refuse(ENetPeer* peer, Refusal refusal);
    void admit(Visitor& visitor);
    Visitor* visitorOf(const ENetPeer* peer);
    void forgetVisitor(const ENetPeer* peer);
    void keepVisitorsInBounds(const uint8_t* data, size_t length);
    void dropStaleVisitors();
    void answerFull();
    void keepRetriesShort();
    int checkIncoming(ENetHost* host);
    static int intercept(ENetHost* host, ENetEvent* event);
    void markGone(std::string reason);

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;  // the one peer messages are taken from
    bool isHost_ = false;
    bool verified_ = false;
    bool gone_ = false;
    std::string goneReason_;
    JoinCode code_{};
    uint64_t seed_ = 0;
    ListeningClock clock_;
    uint64_t lastHeard_ = 0;  // listening clock
    std::deque<Message> inbox_;
    LinkStats stats_;
    // Host: callers in the middle of their handshake, and what guessing costs them.
    std::vector<Visitor> visitors_;
    GuessLimits guesses_;
    uint64_t lastFullAnswer_ = 0;
    // The sealed link: the joiner's from its handshake on, the host's from the admission.
    std::unique_ptr<DatagramSealer> sealer_;
    std::unique_ptr<DatagramOpener> opener_;
    bool peerSeals_ = false;  // the peer's datagrams have come sealed: unsealed ones are forged
    std::vector<uint8_t> sealed_;  // the datagram on its way out, sealed
    // For the joiner's handshake.
    std::unique_ptr<CodeExchange> exchange_;
    std::optional<Refusal> refused_;
    bool codeMismatch_ = false;
    bool welcomed_ = false;
};

}  // namespace net
