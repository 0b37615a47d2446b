// What network play needs of whatever carries its messages to the other game: the ENet link of
// the window and the runner, or the page's data channels. Everything above it (the menu's
// agreement to start, rollback, hashes, pause) is the same whichever carries them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/protocol.h"

namespace net {

struct LinkStats {
    uint64_t bytesSent = 0;  // what the transport put on the wire, its own headers included
    uint64_t bytesReceived = 0;
    uint64_t badPackets = 0;       // did not decode, or came at the wrong time
    uint64_t strangerPackets = 0;  // from an address other than the peer's
    // Where the transport authenticates datagrams itself (ENet's link):
    uint64_t forgedPackets = 0;    // from the peer's address, but not sealed by the peer
    uint64_t replayedPackets = 0;  // sealed by the peer, but had come before
    uint64_t droppedVisitors = 0;  // half-open handshakes sent away to make room
    uint64_t guesses = 0;          // join codes tried against this host
    uint64_t guessesTurnedAway = 0;
};

class Transport {
  public:
    virtual ~Transport() = default;

    // Handles what arrived, waiting up to `milliseconds` for the first of it.
    virtual void service(uint32_t milliseconds) = 0;
    // The other game is there and has been checked.
    virtual bool connected() const = 0;
    // The peer was there and is not any more (closed, crashed, or silent for
    // outageLimitMilliseconds).
    virtual bool peerGone() const = 0;
    // Since the peer was last heard, on a ListeningClock (outage.h); 0 when not connected. The
    // match waits for a silent peer with a notice, and gives up at outageLimitMilliseconds (the
    // transport then says peerGone).
    virtual uint64_t silentMilliseconds() const { return 0; }
    // Why the peer is gone, in a few words for a message ("left", "silent for 30 s").
    virtual std::string goneReason() const { return {}; }
    // The host plays Blue and chose the seed.
    virtual bool isHost() const = 0;
    virtual uint64_t seed() const = 0;
    // Unreliable messages are for what the next one repeats anyway.
    virtual void send(const Message& message, bool reliable) = 0;
    virtual void flush() = 0;
    // The next message from the peer, in order of arrival.
    virtual std::optional<Message> receive() = 0;
    virtual LinkStats stats() const = 0;
    // Says goodbye and lets the peer hear it if it can.
    virtual void close() = 0;
    // For the title while the other player has not come yet: what they need to join.
    virtual std::string waitingText() const = 0;
    // The other side's address as this side reaches it, to show with whom one plays; empty
    // before it is known, or where the transport cannot tell.
    virtual std::string peerAddress() const { return {}; }
};

// Milliseconds of a steady clock, for timeouts.
uint64_t steadyMilliseconds();

}  // namespace net
