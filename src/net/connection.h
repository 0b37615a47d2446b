// The link to the other game over ENet (UDP): the host listens for one player who knows the
// join code, the joiner connects; both run a key exchange bound to the code (code_exchange.h),
// and from then on every datagram either way, ENet's own included, carries a seal under the
// session's keys (datagram_seal.h). Then both exchange messages of protocol.h. Datagrams from
// anyone but the peer, unsealed or badly sealed ones, and messages that do not decode are
// dropped and counted.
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

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace net {

// How long a joiner's handshake may take, on the listening clock: enough for a few lost
// datagrams on a slow link.
inline constexpr uint32_t handshakeMilliseconds = 20'000;
// Of which the first answer of a game at all may take this long.
inline constexpr uint32_t firstAnswerMilliseconds = 10'000;

struct LinkStats {
    uint64_t bytesSent = 0;  // UDP payload, ENet's headers and the seals included
    uint64_t bytesReceived = 0;
    uint64_t badPackets = 0;       // did not decode, or came at the wrong time
    uint64_t strangerPackets = 0;  // from an address other than the peer's
    uint64_t forgedPackets = 0;    // from the peer's address, but not sealed by the peer
    uint64_t replayedPackets = 0;  // sealed by the peer, but had come before
    uint64_t droppedVisitors = 0;  // half-open handshakes sent away to make room
    uint64_t guesses = 0;          // join codes tried against this host
    uint64_t guessesTurnedAway = 0;
};

class Connection {
  public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Listens on `port` (all IPv4 addresses). The peer is accepted later, during service().
    static std::variant<std::unique_ptr<Connection>, std::string> host(uint16_t port,
                                                                       const JoinCode& code,
                                                                       uint64_t seed);
    // Connects and shakes hands; the error says why not, in one line.
    static std::variant<std::unique_ptr<Connection>, std::string> join(
        const HostAndPort& where, const JoinCode& code, uint16_t version = protocolVersion);

    // Handles what arrived, waiting up to `milliseconds` for the first event.
    void service(uint32_t milliseconds);
    bool connected() const { return peer_ != nullptr && verified_; }
    // The peer was there and is not any more (closed, or silent for outageLimitMilliseconds).
    bool peerGone() const { return gone_; }
    // Since the peer was last heard, on the listening clock; 0 when not connected.
    uint64_t silentMilliseconds() const;
    // Why the peer is gone, in a few words for a message ("left", "silent for 30 s").
    const std::string& goneReason() const { return goneReason_; }
    bool isHost() const { return isHost_; }
    uint64_t seed() const { return seed_; }
    uint16_t port() const;
    const JoinCode& code() const { return code_; }

    // Unreliable messages are for what the next one repeats anyway.
    void send(const Message& message, bool reliable);
    void flush();
    // The next message from the peer, in order of arrival.
    std::optional<Message> receive();
    LinkStats stats() const;
    // Says goodbye and waits a moment for the peer to hear it.
    void close();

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
