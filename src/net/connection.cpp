#include "net/connection.h"

#include <enet/enet.h>

#include <map>
#include <mutex>

namespace net {

namespace {

constexpr size_t channelCount = 2;
constexpr uint32_t handshakeMilliseconds = 5000;
// ENet refuses anything larger before it is assembled; no message comes near it.
constexpr size_t maximumPacketBytes = 1024;
constexpr size_t hostPeerSlots = 4;  // one player and room to refuse a few others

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
    }
    return ok;
}

// ENet's own disconnect after unacknowledged traffic, in step with our silence timeout.
void setTimeouts(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, peerTimeoutMilliseconds / 2, peerTimeoutMilliseconds);
}

ENetHost* makeHost(const ENetAddress* address, size_t peers) {
    ENetHost* host = enet_host_create(address, peers, channelCount, 0, 0);
    if (host != nullptr) {
        host->maximumPacketSize = maximumPacketBytes;
        host->maximumWaitingData = 64 * maximumPacketBytes;
    }
    return host;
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
    c->isHost_ = true;
    c->code_ = code;
    c->seed_ = seed;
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
    c->code_ = code;
    ENetPeer* peer = enet_host_connect(c->host_, &address, channelCount, connectMagic);
    if (peer == nullptr) {
        return "cannot open a UDP socket";
    }
    setTimeouts(peer);
    const std::string there = where.host + ":" + std::to_string(where.port);
    const uint64_t deadline = steadyMilliseconds() + handshakeMilliseconds;
    bool helloSent = false;
    while (steadyMilliseconds() < deadline && !c->welcomed_ && !c->refused_ && !c->gone_) {
        c->service(50);
        if (c->peer_ != nullptr && !helloSent) {
            c->send(Hello{version, code}, true);
            c->flush();
            helloSent = true;
        }
    }
    if (c->refused_) {
        switch (c->refused_->reason) {
            case RefuseReason::wrongCode:
                return "the game at " + there + " refused the join code";
            case RefuseReason::otherVersion:
                return "the game at " + there + " is another version (network protocol " +
                       std::to_string(c->refused_->version) + ", this one " +
                       std::to_string(version) + ")";
            case RefuseReason::gameFull:
                return "the game at " + there + " already has two players";
        }
    }
    if (!c->welcomed_) {
        // A game with its two players ignores everyone else, so it cannot say it is full.
        return "no game answered at " + there + " within " +
               std::to_string(handshakeMilliseconds / 1000) +
               " s (a game that already has two players answers nobody else)";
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

std::string Connection::waitingText() const {
    return "waiting: code " + toString(code_) + " port " + std::to_string(port());
}

int Connection::intercept(ENetHost* host, ENetEvent*) {
    Connection* owner = ownerOf(host);
    if (owner == nullptr) {
        return 0;
    }
    Connection& c = *owner;
    if (!c.verified_ || c.peer_ == nullptr) {
        return 0;
    }
    // Once the game has its two players, nobody else's datagrams are even parsed.
    if (host->receivedAddress.host != c.peer_->address.host ||
        host->receivedAddress.port != c.peer_->address.port) {
        c.stats_.strangerPackets++;
        return 1;
    }
    c.lastHeard_ = steadyMilliseconds();  // the link's own pings count as signs of life
    return 0;
}

void Connection::service(uint32_t milliseconds) {
    if (host_ == nullptr) {
        return;
    }
    ENetEvent event;
    int got = enet_host_service(host_, &event, milliseconds);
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
    if (isHost_) {
        dropSilentVisitors();
    }
    if (verified_ && !gone_ && steadyMilliseconds() - lastHeard_ > peerTimeoutMilliseconds) {
        markGone();
    }
}

void Connection::onConnect(ENetPeer* peer, uint32_t data) {
    if (!isHost_) {
        peer_ = peer;
        lastHeard_ = steadyMilliseconds();
        return;
    }
    if (data != connectMagic) {
        stats_.badPackets++;
        enet_peer_reset(peer);
        return;
    }
    setTimeouts(peer);
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(steadyMilliseconds()));
    if (verified_ || gone_) {
        refuse(peer, RefuseReason::gameFull);
    }
}

void Connection::refuse(ENetPeer* peer, RefuseReason reason) {
    const std::vector<uint8_t> bytes = encode(Refuse{reason, protocolVersion});
    enet_peer_send(peer, 0,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_peer_disconnect_later(peer, 0);
    peer->data = nullptr;
}

void Connection::handshake(ENetPeer* peer, const Message& message) {
    if (isHost_) {
        const Hello* hello = std::get_if<Hello>(&message);
        if (hello == nullptr) {
            stats_.badPackets++;
            enet_peer_disconnect(peer, 0);
            return;
        }
        if (hello->version != protocolVersion) {
            refuse(peer, RefuseReason::otherVersion);
        } else if (hello->code != code_) {
            refuse(peer, RefuseReason::wrongCode);
        } else if (verified_ || gone_) {
            refuse(peer, RefuseReason::gameFull);
        } else {
            peer_ = peer;
            verified_ = true;
            lastHeard_ = steadyMilliseconds();
            send(Welcome{seed_}, true);
            flush();
        }
        return;
    }
    if (const Welcome* welcome = std::get_if<Welcome>(&message)) {
        seed_ = welcome->seed;
        welcomed_ = verified_ = true;
    } else if (const Refuse* refused = std::get_if<Refuse>(&message)) {
        refused_ = *refused;
    } else {
        stats_.badPackets++;
    }
}

void Connection::onReceive(ENetPeer* peer, const uint8_t* data, size_t length) {
    const std::optional<Message> message = decode({data, length});
    if (!message) {
        stats_.badPackets++;
        return;
    }
    if (!verified_ || peer != peer_) {
        handshake(peer, *message);
        return;
    }
    const bool handshaking = std::holds_alternative<Hello>(*message) ||
                             std::holds_alternative<Welcome>(*message) ||
                             std::holds_alternative<Refuse>(*message);
    if (handshaking || gone_) {
        stats_.badPackets++;
        return;
    }
    lastHeard_ = steadyMilliseconds();
    inbox_.push_back(*message);
}

void Connection::onDisconnect(ENetPeer* peer) {
    if (peer == peer_) {
        markGone();
    }
    peer->data = nullptr;
}

void Connection::markGone() {
    gone_ = true;
    if (peer_ != nullptr) {
        enet_peer_reset(peer_);
        peer_ = nullptr;
    }
}

// A host's visitor that connected but never said hello is sent away.
void Connection::dropSilentVisitors() {
    const uint64_t now = steadyMilliseconds();
    for (size_t i = 0; i < host_->peerCount; i++) {
        ENetPeer* peer = &host_->peers[i];
        if (peer == peer_ || peer->data == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) {
            continue;
        }
        if (now - static_cast<uint64_t>(reinterpret_cast<uintptr_t>(peer->data)) >
            handshakeMilliseconds) {
            peer->data = nullptr;
            enet_peer_disconnect(peer, 0);
        }
    }
}

void Connection::send(const Message& message, bool reliable) {
    if (peer_ == nullptr || gone_) {
        return;
    }
    const std::vector<uint8_t> bytes = encode(message);
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet != nullptr && enet_peer_send(peer_, reliable ? 1 : 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void Connection::flush() {
    if (host_ != nullptr) {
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
        enet_peer_disconnect_later(peer_, 0);
        const uint64_t deadline = steadyMilliseconds() + 300;
        ENetEvent event;
        while (steadyMilliseconds() < deadline && enet_host_service(host_, &event, 50) >= 0) {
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
