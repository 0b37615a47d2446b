#include "net/connection.h"

#include <enet/enet.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

namespace net {

namespace {

// The game's reliable messages follow the handshake's on one channel, so that none can come
// before the admission they belong after (a lost one is sent again, and ENet holds back what
// follows it on its channel). The unreliable keys have a channel of their own, where nothing
// reliable holds them back.
constexpr uint8_t orderedChannel = 0;
constexpr uint8_t keysChannel = 1;
constexpr size_t channelCount = 2;
// ENet refuses anything larger before it is assembled; no message comes near it.
constexpr size_t maximumPacketBytes = 1024;
// Room for the player and for callers on their way in or out. Half-open handshakes are held to
// fewer, and fewer again from one address; the oldest go first, so a caller who has just come
// always finds room, whatever others keep sending.
constexpr size_t hostPeerSlots = 32;
constexpr size_t maxHalfOpen = 24;
constexpr size_t maxHalfOpenPerAddress = 2;
// ENet ends a link whose reliable datagrams go unanswered this long; our own silence rule
// (outage.h) ends it sooner, so ENet's never does.
constexpr uint32_t enetTimeoutMilliseconds = outageLimitMilliseconds * 2;
// ENet doubles the wait before each resend of a reliable datagram; after an outage that could
// leave the link idle for many seconds once it is back. Resends stay this close together.
constexpr uint32_t longestResendMilliseconds = 1000;
// How long a game that ends waits for its last datagrams to be acknowledged: on a lossy link
// the other may need many resends of the last round's hashes to end the match as this side
// did. A peer not heard from at all for a while meanwhile is not listening.
constexpr uint64_t closeMilliseconds = 10'000;
constexpr uint64_t closeSilenceMilliseconds = 3'000;
// A game with its two players tells a caller so in one short datagram, at most this often.
constexpr uint64_t fullAnswerMilliseconds = 200;
constexpr uint8_t fullAnswer[] = {'Z', 'K', 'V', 'D', 'F', 'U', 'L', 'L'};

// Which Connection an ENet host belongs to, for the intercept. Guarded, since a test may run
// a host and a joiner on two threads.
std::mutex ownersLock;
std::map<ENetHost*, Connection*>& owners() {
    static std::map<ENetHost*, Connection*> map;
    return map;
}

void setOwner(ENetHost* host, Connection* owner) {
    const std::lock_guard<std::mutex> hold(ownersLock);
    if (owner != nullptr) {
        owners()[host] = owner;
    } else {
        owners().erase(host);
    }
}

Connection* ownerOf(ENetHost* host) {
    const std::lock_guard<std::mutex> hold(ownersLock);
    const auto found = owners().find(host);
    return found == owners().end() ? nullptr : found->second;
}

// The host whose datagrams go out on this thread now: ENet's checksum callback, which is where
// they are sealed, is not told.
thread_local ENetHost* sendingHost = nullptr;

class Sending {
  public:
    explicit Sending(ENetHost* host) : before_(sendingHost) { sendingHost = host; }
    ~Sending() { sendingHost = before_; }
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

  private:
    ENetHost* before_;
};

bool startEnet(std::string& error) {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) {
            atexit(enet_deinitialize);
        }
    });
    if (!ok) {
        error = "cannot start the network library";
    } else if (!startCrypto()) {
        error = "cannot start the cryptography library";
        return false;
    }
    return ok;
}

// ENet's own give-up is left far behind ours; and loss does not make it hold back our
// unreliable datagrams, which carry the keys and must go out whatever the link loses.
void setUpPeer(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, enetTimeoutMilliseconds, enetTimeoutMilliseconds);
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

ENetHost* makeHost(const ENetAddress* address, size_t peers) {
    ENetHost* host = enet_host_create(address, peers, channelCount, 0, 0);
    if (host != nullptr) {
        host->maximumPacketSize = maximumPacketBytes;
        host->maximumWaitingData = 64 * maximumPacketBytes;
    }
    return host;
}

bool sameAddress(const ENetAddress& a, const ENetAddress& b) {
    return a.host == b.host && a.port == b.port;
}

// A datagram that asks for a new connection: no peer yet, and a CONNECT command first.
bool isConnectRequest(const uint8_t* data, size_t length) {
    if (length < 2) {
        return false;
    }
    const uint16_t peerId = static_cast<uint16_t>(data[0] << 8 | data[1]);
    const bool sentTime = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0;
    const size_t header = 2 + (sentTime ? 2 : 0) + 4;  // with the checksum field
    const uint16_t id =
        peerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    return id == ENET_PROTOCOL_MAXIMUM_PEER_ID && length > header &&
           (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

// Seals what goes to the peer. ENet calls its checksum callback with the whole datagram just
// before it sends it, and sends host->buffers as they are afterwards; the checksum field it
// fills in stays 0. It calls it for what it receives too, with a buffer of its own.
enet_uint32 ENET_CALLBACK sealHook(const ENetBuffer* buffers, size_t count) {
    ENetHost* host = sendingHost;
    if (host != nullptr && buffers == host->buffers) {
        if (Connection* owner = ownerOf(host)) {
            owner->sealOutgoing(host, buffers, count);
        }
    }
    return 0;
}

bool halfOpen(const ENetPeer& peer) {
    return peer.state != ENET_PEER_STATE_DISCONNECTED && peer.state != ENET_PEER_STATE_ZOMBIE;
}

}  // namespace

Connection::~Connection() {
    if (host_ != nullptr) {
        setOwner(host_, nullptr);
        enet_host_destroy(host_);
    }
}

std::variant<std::unique_ptr<Connection>, std::string> Connection::host(uint16_t port,
                                                                        const JoinCode& code,
                                                                        uint64_t seed) {
    std::string error;
    if (!startEnet(error)) {
        return error;
    }
    std::unique_ptr<Connection> c(new Connection);
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    c->host_ = makeHost(&address, hostPeerSlots);
    if (c->host_ == nullptr) {
        return "cannot listen on UDP port " + std::to_string(port) +
               " (in use by another program?)";
    }
    setOwner(c->host_, c.get());
    c->host_->intercept = &Connection::intercept;
    c->host_->checksum = &sealHook;
    c->isHost_ = true;
    c->code_ = code;
    c->seed_ = seed;
    c->clock_.look();
    return c;
}

std::variant<std::unique_ptr<Connection>, std::string> Connection::join(const HostAndPort& where,
                                                                        const JoinCode& code,
                                                                        uint16_t version) {
    std::string error;
    if (!startEnet(error)) {
        return error;
    }
    ENetAddress address{};
    if (where.host.find(':') != std::string::npos) {
        return "cannot reach " + where.host +
               ": this build of the network library speaks IPv4 only";
    }
    if (enet_address_set_host(&address, where.host.c_str()) != 0) {
        return "cannot find the address of " + where.host;
    }
    address.port = where.port;
    std::unique_ptr<Connection> c(new Connection);
    c->host_ = makeHost(nullptr, 1);
    if (c->host_ == nullptr) {
        return "cannot open a UDP socket";
    }
    setOwner(c->host_, c.get());
    c->host_->intercept = &Connection::intercept;
    c->host_->checksum = &sealHook;
    c->code_ = code;
    ENetPeer* peer = enet_host_connect(c->host_, &address, channelCount, connectMagic);
    if (peer == nullptr) {
        return "cannot open a UDP socket";
    }
    enet_peer_timeout(peer, 0, enetTimeoutMilliseconds, enetTimeoutMilliseconds);
    const std::string there = where.host + ":" + std::to_string(where.port);
    const uint64_t start = c->clock_.look();
    bool offered = false;
    while (c->clock_.now() - start < (c->peer_ ? handshakeMilliseconds : firstAnswerMilliseconds) &&
           !c->welcomed_ && !c->refused_ && !c->codeMismatch_ && !c->gone_) {
        c->service(50);
        if (c->peer_ != nullptr && !offered) {
            c->exchange_ = std::make_unique<CodeExchange>(CodeExchange::Role::joiner, code);
            c->sendHandshake(c->peer_, Offer{version, c->exchange_->element()});
            offered = true;
        }
    }
    if (c->codeMismatch_) {
        return "the game at " + there + " has another join code";
    }
    if (c->refused_) {
        switch (c->refused_->reason) {
            case RefusalReason::wrongCode:
                return "the game at " + there + " refused the join code";
            case RefusalReason::otherVersion:
                return "the game at " + there + " is another version (network protocol " +
                       std::to_string(c->refused_->version) + ", this one " +
                       std::to_string(version) + ")";
            case RefusalReason::gameFull:
                return "the game at " + there + " already has two players";
            case RefusalReason::tooManyGuesses:
                return "the game at " + there +
                       " is turning callers away after too many wrong join codes; try again in " +
                       std::to_string(std::max<int>(1, c->refused_->retryAfterSeconds)) + " s";
        }
    }
    if (!c->welcomed_) {
        if (c->peer_ == nullptr) {
            return "no game answered at " + there + " within " +
                   std::to_string(firstAnswerMilliseconds / 1000) +
                   " s (is the address right, and UDP port " + std::to_string(where.port) +
                   " open to this machine?)";
        }
        return "the game at " + there + " answered but the handshake did not finish within " +
               std::to_string(handshakeMilliseconds / 1000) + " s";
    }
    return c;
}

std::string Connection::peerAddress() const {
    if (peer_ == nullptr) {
        return {};
    }
    char text[64] = {};
    enet_address_get_host_ip(&peer_->address, text, sizeof text);
    return text;
}

uint16_t Connection::port() const {
    return host_->address.port;
}

uint64_t Connection::silentMilliseconds() const {
    return connected() && !gone_ ? clock_.now() - lastHeard_ : 0;
}

std::string Connection::waitingText() const {
    return "waiting: code " + toString(code_) + " port " + std::to_string(port());
}

// Every datagram goes through here before ENet reads a byte of it.
int Connection::intercept(ENetHost* host, ENetEvent*) {
    Connection* owner = ownerOf(host);
    return owner == nullptr ? 0 : owner->checkIncoming(host);
}

int Connection::checkIncoming(ENetHost* host) {
    const ENetAddress& from = host->receivedAddress;
    const std::span<const uint8_t> datagram{host->receivedData, host->receivedDataLength};
    // Takes the seal off a sound datagram, so that ENet reads what was sealed.
    const auto accept = [&](DatagramOpener& opener, bool& sealedBefore) {
        switch (opener.open(datagram)) {
            case DatagramOpener::Verdict::sound:
                host->receivedDataLength -= sealBytes;
                sealedBefore = true;
                return true;
            case DatagramOpener::Verdict::replayed:
                stats_.replayedPackets++;
                return false;
            case DatagramOpener::Verdict::forged:
                break;
        }
        return false;
    };
    if (peer_ != nullptr && (verified_ || !isHost_)) {
        if (!sameAddress(from, peer_->address)) {
            if (isHost_ && isConnectRequest(datagram.data(), datagram.size())) {
                answerFull();
            }
            stats_.strangerPackets++;  // once the game has its two players, nobody else counts
            return 1;
        }
        if (opener_) {
            const uint64_t replayedBefore = stats_.replayedPackets;
            if (accept(*opener_, peerSeals_)) {
                lastHeard_ = clock_.now();  // the link's own pings count as signs of life
                return 0;
            }
            if (peerSeals_ || stats_.replayedPackets != replayedBefore) {
                if (stats_.replayedPackets == replayedBefore) {
                    stats_.forgedPackets++;
                }
                return 1;
            }
        }
        // Still the handshake: the host's datagrams sent before it knew we had the keys.
        if (!isHost_ && !verified_ && fullAnswer[0] == datagram[0] &&
            datagram.size() == sizeof fullAnswer &&
            std::memcmp(datagram.data(), fullAnswer, sizeof fullAnswer) == 0) {
            refused_ = Refusal{RefusalReason::gameFull, protocolVersion, 0};
            return 1;
        }
        return 0;
    }
    if (!isHost_) {
        // The joiner before ENet connected: only the host's answer to the full game matters.
        if (datagram.size() == sizeof fullAnswer &&
            std::memcmp(datagram.data(), fullAnswer, sizeof fullAnswer) == 0) {
            refused_ = Refusal{RefusalReason::gameFull, protocolVersion, 0};
            return 1;
        }
        return 0;
    }
    if (gone_) {
        stats_.strangerPackets++;
        return 1;
    }
    // The host before it has its player: callers mid-handshake may seal already.
    for (Visitor& visitor : visitors_) {
        if (visitor.opener && sameAddress(from, visitor.peer->address)) {
            bool sealed = visitor.sealed;
            if (accept(*visitor.opener, sealed)) {
                visitor.sealed = true;
                return 0;
            }
            if (visitor.sealed) {
                stats_.forgedPackets++;
                return 1;
            }
        }
    }
    if (isConnectRequest(datagram.data(), datagram.size())) {
        keepVisitorsInBounds(datagram.data(), datagram.size());
    }
    return 0;
}

// Room for a new caller: of the half-open handshakes of its address, and then of all, the one
// furthest from done goes, the oldest first among equals. So a caller who has just come always
// finds room, and one on its way in is not pushed out by a flood of requests from addresses
// that cannot answer (nor by more callers who never say a word after connecting).
void Connection::keepVisitorsInBounds(const uint8_t*, size_t) {
    const uint32_t address = host_->receivedAddress.host;
    const auto oldestWhere = [&](auto pick) {
        ENetPeer* oldest = nullptr;
        std::pair<int, uint64_t> rank{INT_MAX, UINT64_MAX};
        for (size_t i = 0; i < host_->peerCount; i++) {
            ENetPeer* peer = &host_->peers[i];
            if (peer == peer_ || !halfOpen(*peer) || !pick(*peer)) {
                continue;
            }
            // A peer not seen as a visitor yet has been there since this service began at most.
            const Visitor* v = visitorOf(peer);
            // 0: the network library's own handshake; 1: connected, no offer yet; 2: offered.
            const int progress = v == nullptr ? 0 : v->exchange ? 2 : 1;
            const std::pair<int, uint64_t> its{progress, v != nullptr ? v->since : clock_.now()};
            if (oldest == nullptr || its < rank) {
                oldest = peer;
                rank = its;
            }
        }
        return oldest;
    };
    const auto count = [&](auto pick) {
        size_t n = 0;
        for (size_t i = 0; i < host_->peerCount; i++) {
            const ENetPeer& peer = host_->peers[i];
            n += &peer != peer_ && halfOpen(peer) && pick(peer) ? 1 : 0;
        }
        return n;
    };
    const auto sameHost = [address](const ENetPeer& p) { return p.address.host == address; };
    const auto any = [](const ENetPeer&) { return true; };
    const auto drop = [&](ENetPeer* peer) {
        if (peer != nullptr) {
            forgetVisitor(peer);
            enet_peer_reset(peer);
            stats_.droppedVisitors++;
        }
    };
    while (count(sameHost) >= maxHalfOpenPerAddress) {
        drop(oldestWhere(sameHost));
    }
    while (count(any) >= maxHalfOpen) {
        drop(oldestWhere(any));
    }
}

void Connection::sealOutgoing(ENetHost* host, const void* buffersData, size_t count) {
    const auto* buffers = static_cast<const ENetBuffer*>(buffersData);
    if (!sealer_ || peer_ == nullptr || count == 0 || buffers[0].dataLength < 4) {
        return;
    }
    // ENet put the receiver's connection number where the checksum goes.
    uint8_t* field = static_cast<uint8_t*>(buffers[0].data) + buffers[0].dataLength - 4;
    uint32_t connectId = 0;
    std::memcpy(&connectId, field, 4);
    if (connectId != peer_->connectID) {
        return;  // a caller being refused; it has no keys
    }
    std::memset(field, 0, 4);
    std::vector<std::span<const uint8_t>> parts;
    parts.reserve(count);
    for (size_t i = 0; i < count; i++) {
        parts.emplace_back(static_cast<const uint8_t*>(buffers[i].data), buffers[i].dataLength);
    }
    sealer_->seal(parts, sealed_);
    host->buffers[0].data = sealed_.data();
    host->buffers[0].dataLength = sealed_.size();
    host->bufferCount = 1;
}

void Connection::answerFull() {
    const uint64_t now = steadyMilliseconds();
    if (now - lastFullAnswer_ < fullAnswerMilliseconds) {
        return;
    }
    lastFullAnswer_ = now;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(fullAnswer);
    buffer.dataLength = sizeof fullAnswer;
    enet_socket_send(host_->socket, &host_->receivedAddress, &buffer, 1);
}

// ENet's resends back off without end; after an outage they would come many seconds apart.
void Connection::keepRetriesShort() {
    for (size_t i = 0; i < host_->peerCount; i++) {
        ENetPeer& peer = host_->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) {
            continue;
        }
        const uint32_t longest = std::max(longestResendMilliseconds,
                                          2 * peer.roundTripTime + 4 * peer.roundTripTimeVariance);
        for (ENetListNode* node = enet_list_begin(&peer.sentReliableCommands);
             node != enet_list_end(&peer.sentReliableCommands); node = enet_list_next(node)) {
            auto* command = reinterpret_cast<ENetOutgoingCommand*>(node);
            command->roundTripTimeout = std::min(command->roundTripTimeout, longest);
        }
    }
}

void Connection::service(uint32_t milliseconds) {
    if (host_ == nullptr) {
        return;
    }
    const Sending sending(host_);
    clock_.look();
    ENetEvent event;
    int got = enet_host_service(host_, &event, milliseconds);
    clock_.look();
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                onConnect(event.peer, event.data);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                onReceive(event.peer, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                onDisconnect(event.peer);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        got = enet_host_check_events(host_, &event);
    }
    keepRetriesShort();
    if (isHost_) {
        dropStaleVisitors();
    }
    if (verified_ && !gone_ && clock_.now() - lastHeard_ > outageLimitMilliseconds) {
        markGone("silent for " + std::to_string(outageLimitMilliseconds / 1000) + " s");
    }
}

Connection::Visitor* Connection::visitorOf(const ENetPeer* peer) {
    for (Visitor& v : visitors_) {
        if (v.peer == peer) {
            return &v;
        }
    }
    return nullptr;
}

void Connection::forgetVisitor(const ENetPeer* peer) {
    std::erase_if(visitors_, [peer](const Visitor& v) { return v.peer == peer; });
}

void Connection::onConnect(ENetPeer* peer, uint32_t data) {
    if (!isHost_) {
        peer_ = peer;
        setUpPeer(peer);
        lastHeard_ = clock_.now();
        return;
    }
    if (data != connectMagic) {
        stats_.badPackets++;
        enet_peer_reset(peer);
        return;
    }
    setUpPeer(peer);
    if (verified_ || gone_) {
        refuse(peer, {RefusalReason::gameFull, protocolVersion, 0});
        return;
    }
    forgetVisitor(peer);
    Visitor visitor;
    visitor.peer = peer;
    visitor.since = clock_.now();
    visitors_.push_back(std::move(visitor));
}

void Connection::sendHandshake(ENetPeer* peer, const HandshakeMessage& message) {
    const std::vector<uint8_t> bytes = encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, orderedChannel, packet) != 0) {
        enet_packet_destroy(packet);
    }
    flush();
}

void Connection::refuse(ENetPeer* peer, Refusal refusal) {
    sendHandshake(peer, refusal);
    enet_peer_disconnect_later(peer, 0);
    forgetVisitor(peer);
}

void Connection::hostHandshake(Visitor& visitor, const uint8_t* data, size_t length) {
    const std::optional<HandshakeMessage> message = decodeHandshake({data, length});
    ENetPeer* peer = visitor.peer;
    if (!message) {
        stats_.badPackets++;
        enet_peer_disconnect(peer, 0);
        forgetVisitor(peer);
        return;
    }
    if (const Offer* offer = std::get_if<Offer>(&*message)) {
        if (visitor.exchange) {
            stats_.badPackets++;  // one try a connection
            return;
        }
        if (offer->version != protocolVersion) {
            refuse(peer, {RefusalReason::otherVersion, protocolVersion, 0});
            return;
        }
        const uint64_t wait = guesses_.tryFrom(peer->address.host, steadyMilliseconds());
        if (wait > 0) {
            stats_.guessesTurnedAway++;
            refuse(peer, {RefusalReason::tooManyGuesses, protocolVersion,
                          static_cast<uint16_t>(std::min<uint64_t>((wait + 999) / 1000, 3600))});
            return;
        }
        stats_.guesses++;
        visitor.exchange = std::make_unique<CodeExchange>(CodeExchange::Role::host, code_);
        if (!visitor.exchange->finish(offer->element)) {
            stats_.badPackets++;
            enet_peer_disconnect(peer, 0);
            forgetVisitor(peer);
            return;
        }
        visitor.keys = visitor.exchange->keys();
        visitor.opener = std::make_unique<DatagramOpener>(visitor.keys.receive);
        sendHandshake(peer, Challenge{visitor.exchange->element(), visitor.exchange->proof()});
        return;
    }
    if (const Proof* proof = std::get_if<Proof>(&*message)) {
        if (!visitor.exchange || !visitor.sealed) {
            stats_.badPackets++;
            return;
        }
        if (!visitor.exchange->checkProof(proof->proof)) {
            refuse(peer, {RefusalReason::wrongCode, protocolVersion, 0});
            return;
        }
        admit(visitor);
        return;
    }
    stats_.badPackets++;
}

// The caller proved the code: it becomes the player, and everyone else is sent away.
void Connection::admit(Visitor& visitor) {
    guesses_.succeeded(visitor.peer->address.host);
    peer_ = visitor.peer;
    sealer_ = std::make_unique<DatagramSealer>(visitor.keys.send);
    opener_ = std::move(visitor.opener);
    peerSeals_ = true;
    verified_ = true;
    lastHeard_ = clock_.now();
    visitors_.clear();
    for (size_t i = 0; i < host_->peerCount; i++) {
        ENetPeer* other = &host_->peers[i];
        if (other != peer_ && other->state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_reset(other);
        }
    }
    sendHandshake(peer_, Admit{seed_});
}

void Connection::joinerHandshake(const uint8_t* data, size_t length) {
    const std::optional<HandshakeMessage> message = decodeHandshake({data, length});
    if (!message) {
        stats_.badPackets++;
        return;
    }
    if (const Challenge* challenge = std::get_if<Challenge>(&*message)) {
        if (!exchange_ || sealer_) {
            stats_.badPackets++;
            return;
        }
        if (!exchange_->finish(challenge->element) || !exchange_->checkProof(challenge->proof)) {
            codeMismatch_ = true;  // nothing of ours goes out that would test another guess
            return;
        }
        const LinkKeys keys = exchange_->keys();
        sealer_ = std::make_unique<DatagramSealer>(keys.send);
        opener_ = std::make_unique<DatagramOpener>(keys.receive);
        sendHandshake(peer_, Proof{exchange_->proof()});
        exchange_.reset();
    } else if (const Admit* admitted = std::get_if<Admit>(&*message)) {
        if (!sealer_ || !peerSeals_) {
            stats_.badPackets++;  // only the host that proved the code admits
            return;
        }
        seed_ = admitted->seed;
        welcomed_ = verified_ = true;
        lastHeard_ = clock_.now();
    } else if (const Refusal* refusal = std::get_if<Refusal>(&*message)) {
        refused_ = *refusal;
    } else {
        stats_.badPackets++;
    }
}

void Connection::onReceive(ENetPeer* peer, const uint8_t* data, size_t length) {
    if (!verified_) {
        if (isHost_) {
            if (Visitor* visitor = visitorOf(peer)) {
                hostHandshake(*visitor, data, length);
            } else {
                stats_.badPackets++;
            }
        } else if (peer == peer_) {
            joinerHandshake(data, length);
        }
        return;
    }
    if (peer != peer_) {
        stats_.badPackets++;
        return;
    }
    const std::optional<Message> message = decode({data, length});
    const bool handshaking = message && (std::holds_alternative<Hello>(*message) ||
                                         std::holds_alternative<Welcome>(*message) ||
                                         std::holds_alternative<Refuse>(*message));
    if (!message || handshaking || gone_) {
        stats_.badPackets++;
        return;
    }
    lastHeard_ = clock_.now();
    inbox_.push_back(*message);
}

void Connection::onDisconnect(ENetPeer* peer) {
    if (peer == peer_) {
        markGone(verified_ ? "left" : "hung up");
    }
    forgetVisitor(peer);
}

void Connection::markGone(std::string reason) {
    gone_ = true;
    goneReason_ = std::move(reason);
    if (peer_ != nullptr) {
        enet_peer_reset(peer_);
        peer_ = nullptr;
    }
}

// Callers that do not finish their handshake in time are sent away.
void Connection::dropStaleVisitors() {
    const uint64_t now = clock_.now();
    for (size_t i = 0; i < host_->peerCount; i++) {
        ENetPeer* peer = &host_->peers[i];
        if (peer == peer_ || !halfOpen(*peer)) {
            continue;
        }
        Visitor* visitor = visitorOf(peer);
        if (visitor == nullptr && peer->state == ENET_PEER_STATE_CONNECTED) {
            continue;  // being refused: ENet lets it go once the refusal is acknowledged
        }
        if (visitor == nullptr) {
            // Not connected yet: its age is kept in the peer, from the first look at it.
            if (peer->data == nullptr) {
                peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(now + 1));
                continue;
            }
            if (now - (reinterpret_cast<uintptr_t>(peer->data) - 1) > handshakeMilliseconds) {
                peer->data = nullptr;
                enet_peer_reset(peer);
            }
        } else if (now - visitor->since > handshakeMilliseconds) {
            forgetVisitor(peer);
            enet_peer_reset(peer);
        }
    }
}

void Connection::send(const Message& message, bool reliable) {
    if (peer_ == nullptr || gone_ || !verified_) {
        return;
    }
    const std::vector<uint8_t> bytes = encode(message);
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet != nullptr &&
        enet_peer_send(peer_, reliable ? orderedChannel : keysChannel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void Connection::flush() {
    if (host_ != nullptr) {
        const Sending sending(host_);
        enet_host_flush(host_);
    }
}

std::optional<Message> Connection::receive() {
    if (inbox_.empty()) {
        return std::nullopt;
    }
    Message message = std::move(inbox_.front());
    inbox_.pop_front();
    return message;
}

LinkStats Connection::stats() const {
    LinkStats s = stats_;
    if (host_ != nullptr) {
        s.bytesSent = host_->totalSentData;
        s.bytesReceived = host_->totalReceivedData;
    }
    return s;
}

void Connection::close() {
    if (peer_ != nullptr && !gone_) {
        const Sending sending(host_);
        // ENet sends what is queued first, the last keys of a round say; on a lossy link that
        // takes a few resends.
        enet_peer_disconnect_later(peer_, 0);
        const uint64_t start = clock_.look();
        lastHeard_ = start;  // silence counts from the goodbye: the peer may just have been quiet
        ENetEvent event;
        while (clock_.look() - start < closeMilliseconds &&
               clock_.now() - lastHeard_ < closeSilenceMilliseconds &&
               enet_host_service(host_, &event, 50) >= 0) {
            keepRetriesShort();
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer_) {
                break;
            }
        }
    }
    peer_ = nullptr;
    gone_ = true;
}

}  // namespace net
