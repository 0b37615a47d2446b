// The handshake over real UDP on the loopback interface.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// The menu may sit for minutes with nothing to say: the link's own pings keep it up.
TEST(NetConnection, AQuietLinkStaysUp) {
    const net::JoinCode code = net::makeJoinCode();
    Hosted hosted = hostOnLoopback(code);
    auto joined = joinServiced(*hosted.host, hosted.where, code);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(joined));
    net::Connection& joiner = *std::get<std::unique_ptr<net::Connection>>(joined);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(net::peerTimeoutMilliseconds + 1500);
    while (std::chrono::steady_clock::now() < until) {
        hosted.host->service(5);
        joiner.service(5);
    }
    EXPECT_TRUE(hosted.host->connected());
    EXPECT_TRUE(joiner.connected());
}

TEST(NetConnection, RefusalsSayWhyInOneLine) {
    const net::JoinCode code = *net::parseJoinCode("ABCD2345");
    Hosted hosted = hostOnLoopback(code);
    const auto wrong = joinServiced(*hosted.host, hosted.where, *net::parseJoinCode("ABCD2346"));
    ASSERT_TRUE(std::holds_alternative<std::string>(wrong));
    EXPECT_NE(std::get<std::string>(wrong).find("refused the join code"), std::string::npos);

    const auto older = joinServiced(*hosted.host, hosted.where, code, net::protocolVersion + 1);
    ASSERT_TRUE(std::holds_alternative<std::string>(older));
    EXPECT_NE(std::get<std::string>(older).find("is another version"), std::string::npos);
    EXPECT_FALSE(hosted.host->connected());  // strangers never became the peer

    auto first = joinServiced(*hosted.host, hosted.where, code);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<net::Connection>>(first));
    // The first player stays in the game meanwhile; the host ignores everyone else.
    net::Connection& player = *std::get<std::unique_ptr<net::Connection>>(first);
    std::atomic<bool> done{false};
    std::thread playerSide([&] {
        while (!done) {
            player.service(5);
        }
    });
    const auto third = joinServiced(*hosted.host, hosted.where, code);
    done = true;
    playerSide.join();
    ASSERT_TRUE(std::holds_alternative<std::string>(third));
    EXPECT_NE(std::get<std::string>(third).find("already has two players"), std::string::npos);
    EXPECT_TRUE(hosted.host->connected());
}

TEST(NetConnection, NoAnswerEndsWithinAFewSeconds) {
    const auto start = std::chrono::steady_clock::now();
    // A port on the loopback interface where nobody listens.
    const auto none = net::Connection::join({"127.0.0.1", 9}, net::makeJoinCode());
    ASSERT_TRUE(std::holds_alternative<std::string>(none));
    EXPECT_NE(std::get<std::string>(none).find("no game answered"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST(NetConnection, IPv6IsRefusedClearly) {
    const auto v6 = net::Connection::join({"::1", 4717}, net::makeJoinCode());
    ASSERT_TRUE(std::holds_alternative<std::string>(v6));
    EXPECT_NE(std::get<std::string>(v6).find("IPv4 only"), std::string::npos);
}

}  // namespace
