// The handshake over real UDP on the loopback interface.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "net/connection.h"

namespace {

constexpr uint64_t seed = 12345;

struct Hosted {
    std::unique_ptr<net::Connection> host;
    net::HostAndPort where;
};

// A host on a free port of the loopback interface.
Hosted hostOnLoopback(const net::JoinCode& code) {
    for (uint16_t port = 47170; port < 47270; port++) {
        auto made = net::Connection::host(port, code, seed);
        if (auto* host = std::get_if<std::unique_ptr<net::Connection>>(&made)) {
            return {std::move(*host), {"127.0.0.1", port}};
        }
    }
    ADD_FAILURE() << "no free port";
    return {};
}

// Joins while the host is serviced on a thread of its own, as its game would.
std::variant<std::unique_ptr<net::Connection>, std::string> joinServiced(
    net::Connection& host, const net::HostAndPort& where, const net::JoinCode& code,
    uint16_t version = net::protocolVersion) {
    std::atomic<bool> done{false};
    std::thread hostSide([&] {
        while (!done) {
            host.service(5);
        }
    });
    auto joined = net::Connection::join(where, code, version);
    done = true;
    hostSide.join();
    return joined;
}

TEST(NetConnection, TheRightCodeJoinsAndGetsTheHostsSeed) {
    const net::JoinCode code = net::makeJoinCode();
    Hosted hosted = hostOnLoopback(code);
    auto joined = joinServiced(*hosted.host, hosted.where, code);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(joined))
        << std::get<std::string>(joined);
    net::Connection& joiner = *std::get<std::unique_ptr<net::Connection>>(joined);
    EXPECT_EQ(joiner.seed(), seed);
    EXPECT_TRUE(hosted.host->connected());

    // And messages pass both ways.
    joiner.send(net::Desync{1, 2}, true);
    joiner.flush();
    std::optional<net::Message> got;
    for (int i = 0; i < 100 && !got; i++) {
        hosted.host->service(10);
        got = hosted.host->receive();
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<net::Desync>(*got).frame, 2);
}

// The menu may sit for minutes with nothing to say: the link's own pings keep it from looking
// silent.
TEST(NetConnection, AQuietLinkStaysUp) {
    const net::JoinCode code = net::makeJoinCode();
    Hosted hosted = hostOnLoopback(code);
    auto joined = joinServiced(*hosted.host, hosted.where, code);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(joined));
    net::Connection& joiner = *std::get<std::unique_ptr<net::Connection>>(joined);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(2 * net::silenceNoticeMilliseconds + 500);
    uint64_t longest = 0;
    while (std::chrono::steady_clock::now() < until) {
        hosted.host->service(5);
        joiner.service(5);
        longest =
            std::max({longest, hosted.host->silentMilliseconds(), joiner.silentMilliseconds()});
    }
    EXPECT_TRUE(hosted.host->connected());
    EXPECT_TRUE(joiner.connected());
    EXPECT_LT(longest, net::silenceNoticeMilliseconds);
}

// Between a joiner and the host on the loopback interface: passes every datagram on, but the
// host's that come in one burst arrive last first, as on a busy route.
class ReversingRelay {
  public:
    explicit ReversingRelay(uint16_t hostPort) : hostPort_(hostPort) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof self;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length) != 0) {
            ADD_FAILURE() << "no relay socket";
        }
        port_ = ntohs(self.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ReversingRelay() {
        done_ = true;
        thread_.join();
        close(fd_);
    }
    uint16_t port() const { return port_; }
    int reversed() const { return reversed_; }

  private:
    using Datagram = std::vector<uint8_t>;
    static constexpr auto burst = std::chrono::milliseconds(3);

    void sendTo(const sockaddr_in& to, const Datagram& datagram) const {
        sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
    void run() {
        sockaddr_in host{};
        host.sin_family = AF_INET;
        host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host.sin_port = htons(hostPort_);
        sockaddr_in joiner{};
        std::vector<Datagram> held;
        auto burstStart = std::chrono::steady_clock::now();
        while (!done_) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, held.empty() ? 5 : 1) > 0) {
                Datagram datagram(2048);
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = recvfrom(fd_, datagram.data(), datagram.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0) {
                    continue;
                }
                datagram.resize(static_cast<size_t>(n));
                if (ntohs(from.sin_port) != hostPort_) {
                    joiner = from;
                    sendTo(host, datagram);
                } else {
                    if (held.empty()) {
                        burstStart = std::chrono::steady_clock::now();
                    }
                    held.push_back(std::move(datagram));
                }
            }
            if (!held.empty() && std::chrono::steady_clock::now() - burstStart > burst) {
                reversed_ += held.size() > 1 ? 1 : 0;
                for (auto last = held.rbegin(); last != held.rend(); ++last) {
                    sendTo(joiner, *last);
                }
                held.clear();
            }
        }
    }
    uint16_t hostPort_;
    uint16_t port_ = 0;
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::atomic<int> reversed_{0};
    std::thread thread_;
};

// What the host says the moment it admits the joiner (its wish to start a match, say) may
// overtake the admission on the way: the joiner still hears it, after the admission.
TEST(NetConnection, AMessageThatOvertakesTheAdmissionIsNotLost) {
    const net::JoinCode code = net::makeJoinCode();
    Hosted hosted = hostOnLoopback(code);
    ReversingRelay relay(hosted.where.port);
    std::atomic<bool> done{false};
    std::thread hostSide([&] {
        bool told = false;
        while (!done) {
            hosted.host->service(5);
            if (hosted.host->connected() && !told) {
                hosted.host->send(net::Desync{7, 9}, true);
                hosted.host->flush();
                told = true;
            }
        }
    });
    auto joined = net::Connection::join({"127.0.0.1", relay.port()}, code);
    std::optional<net::Message> got;
    if (auto* joiner = std::get_if<std::unique_ptr<net::Connection>>(&joined)) {
        for (int i = 0; i < 200 && !got; i++) {
            (*joiner)->service(10);
            got = (*joiner)->receive();
        }
    }
    done = true;
    hostSide.join();
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(joined))
        << std::get<std::string>(joined);
    EXPECT_GT(relay.reversed(), 0);
    ASSERT_TRUE(got) << "the host's first message was lost";
    EXPECT_EQ(std::get<net::Desync>(*got).frame, 9);
}

// What a joiner is told, for each way a host turns it away.
TEST(NetConnection, RefusalsSayWhyInOneLine) {
    const net::JoinCode code = *net::parseJoinCode("ABCD2345");
    Hosted hosted = hostOnLoopback(code);
    const auto said = [&](const net::JoinCode& tried, uint16_t version = net::protocolVersion) {
        const auto joined = joinServiced(*hosted.host, hosted.where, tried, version);
        EXPECT_TRUE(std::holds_alternative<std::string>(joined));
        return std::holds_alternative<std::string>(joined) ? std::get<std::string>(joined)
                                                           : std::string();
    };
    const net::JoinCode wrong = *net::parseJoinCode("ABCD2346");
    EXPECT_NE(said(wrong).find("has another join code"), std::string::npos);
    EXPECT_NE(said(code, net::protocolVersion + 1).find("is another version"), std::string::npos);
    EXPECT_NE(said(wrong).find("has another join code"), std::string::npos);  // a typo forgiven
    const std::string third = said(wrong);
    EXPECT_NE(third.find("too many wrong join codes; try again in 1 s"), std::string::npos)
        << third;
    EXPECT_FALSE(hosted.host->connected());  // strangers never became the peer
    EXPECT_EQ(hosted.host->stats().guesses, 2u);

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the guesser's wait
    auto first = joinServiced(*hosted.host, hosted.where, code);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(first))
        << std::get<std::string>(first);
    // The first player stays in the game meanwhile; the host tells others it is full.
    net::Connection& player = *std::get<std::unique_ptr<net::Connection>>(first);
    std::atomic<bool> done{false};
    std::thread playerSide([&] {
        while (!done) {
            player.service(5);
        }
    });
    const std::string full = said(code);
    done = true;
    playerSide.join();
    EXPECT_NE(full.find("already has two players"), std::string::npos) << full;
    EXPECT_TRUE(hosted.host->connected());
}

// A caller from `address` (in network order) that asks the host at `port` for a connection and
// never looks at the link again, as spoofed requests do; nullptr if there is no such socket.
ENetHost* halfOpenCaller(uint32_t address, uint16_t port) {
    ENetAddress from{};
    from.host = address;
    ENetHost* caller = enet_host_create(&from, 1, 2, 0, 0);
    if (caller == nullptr) {
        return nullptr;
    }
    caller->checksum = [](const ENetBuffer*, size_t) -> enet_uint32 { return 0; };  // as ours
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = port;
    enet_host_connect(caller, &to, 2, net::connectMagic);
    enet_host_flush(caller);
    return caller;
}

// Callers that open a connection and never finish it, from many addresses and from the joiner's
// own, do not keep the player out: the oldest make room.
TEST(NetConnection, HalfOpenCallersDoNotLockThePlayerOut) {
    const net::JoinCode code = net::makeJoinCode();
    Hosted hosted = hostOnLoopback(code);
    std::vector<ENetHost*> callers;
    for (int i = 0; i < 45; i++) {
        // 40 addresses of the loopback network of their own, then 5 more from the joiner's.
        ENetHost* caller =
            halfOpenCaller(htonl(i < 40 ? 0x7F000002 + i : 0x7F000001), hosted.where.port);
        ASSERT_NE(caller, nullptr);
        callers.push_back(caller);
        hosted.host->service(1);
    }
    auto joined = joinServiced(*hosted.host, hosted.where, code);
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(joined))
        << std::get<std::string>(joined);
    EXPECT_GE(hosted.host->stats().droppedVisitors, 45u - 24u);
    for (ENetHost* caller : callers) {
        enet_host_destroy(caller);
    }
}

// A flood of connection requests from addresses that never answer fills the host's room, and
// goes on through the handshake, more at each look at the link than there is room for: the
// caller still gets in once it has made its offer.
TEST(NetConnection, AFloodDuringTheHandshakeDoesNotPushTheCallerOut) {
    const net::JoinCode code = net::makeJoinCode();
    Hosted hosted = hostOnLoopback(code);
    std::atomic<bool> done{false}, filled{false};
    std::thread hostSide([&] {
        std::deque<ENetHost*> callers;
        uint32_t next = 0x7F010002;  // 127.1.0.2 on
        while (!done) {
            hosted.host->service(1);
            // Counted by link events, not time: a busy machine gives the same flood.
            if (!filled || hosted.host->stats().guesses > 0) {
                filled = true;
                for (int i = 0; i < 30; i++) {
                    if (ENetHost* caller = halfOpenCaller(htonl(next++), hosted.where.port)) {
                        callers.push_back(caller);
                    }
                }
            }
            while (callers.size() > 64) {
                enet_host_destroy(callers.front());
                callers.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (ENetHost* caller : callers) {
            enet_host_destroy(caller);
        }
    });
    while (!filled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto joined = net::Connection::join(hosted.where, code);
    done = true;
    hostSide.join();
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(joined))
        << std::get<std::string>(joined);
    EXPECT_GT(hosted.host->stats().droppedVisitors, 24u);
}

TEST(NetConnection, NoAnswerEndsWithAWord) {
    // A port on the loopback interface where nobody listens.
    const auto none = net::Connection::join({"127.0.0.1", 9}, net::makeJoinCode());
    ASSERT_TRUE(std::holds_alternative<std::string>(none));
    EXPECT_NE(std::get<std::string>(none).find("no game answered"), std::string::npos);
}

TEST(NetConnection, IPv6IsRefusedClearly) {
    const auto v6 = net::Connection::join({"::1", 4717}, net::makeJoinCode());
    ASSERT_TRUE(std::holds_alternative<std::string>(v6));
    EXPECT_NE(std::get<std::string>(v6).find("IPv4 only"), std::string::npos);
}

}  // namespace
