/*
 * Checks the wire format of messages and the parsing of what players type, all in memory with no
 * socket. Messages go through encode and then decode. The refusal cases mostly start from a sound
 * encoding and spoil one thing, so that a refusal points at one rule. Join codes and host
 * addresses go through their parsers, which return an empty optional for bad text.
 */
#include <gtest/gtest.h>

#include "net/join_code.h"
#include "net/protocol.h"

namespace {

// The text must be a valid code: the parser's optional is dereferenced unchecked.
net::JoinCode code(const char* text) {
    return *net::parseJoinCode(text);
}

TEST(NetProtocol, EveryMessageComesBackAsSent) {
    const std::vector<net::Message> messages = {
        net::Hello{net::protocolVersion, code("ABCD2345")},
        net::Welcome{0xFEDCBA9876543210ull},
        net::Refuse{net::RefuseReason::otherVersion, 7},
        net::Ready{1, 2},
        net::Cancel{},
        net::Inputs{3, 10, 11, {0, net::keyFire | net::keyEsc, net::playerKeyMask}},
        net::Inputs{1, 0, 65535, {1}},
        net::Inputs{1, 70000, 70001, {1, 2}},  // past 16 bits of frames
        net::Hashes{2, {{1, 0x1122334455667788ull}, {65537, 9}}},
        net::Desync{1, 40},
        net::Pause{true},
    };
    for (const net::Message& message : messages) {
        const std::vector<uint8_t> bytes = net::encode(message);
        ASSERT_LE(bytes.size(), net::maxMessageBytes);
        const std::optional<net::Message> back = net::decode(bytes);
        ASSERT_TRUE(back) << "type " << message.index();
        // Comparing the bytes of a second encoding covers every message type without a comparison
        // for each.
        EXPECT_EQ(net::encode(*back), bytes) << "type " << message.index();
    }
}

TEST(NetProtocol, RefusesWhatIsNotExactlyOneGoodMessage) {
    // The encoder does not reject bad frames or keys, so it can build the malformed messages that
    // decode must refuse.
    const auto inputs = [](uint32_t first, std::vector<uint8_t> keys) {
        return net::encode(net::Inputs{1, 0, first, std::move(keys)});
    };
    std::vector<uint8_t> truncated = net::encode(net::Welcome{5});
    truncated.pop_back();
    std::vector<uint8_t> trailing = net::encode(net::Cancel{});
    trailing.push_back(0);
    // Adding one to a mask sets its lowest clear bit, which is a key outside the mask.
    std::vector<uint8_t> badKey = inputs(1, {net::playerKeyMask + 1});
    // The keys are all 0, a value the round trip accepts, so just the count is wrong.
    std::vector<uint8_t> tooMany = inputs(1, std::vector<uint8_t>(net::maxInputsPerMessage + 1));
    std::vector<uint8_t> noKeys = inputs(1, {});
    std::vector<uint8_t> frameZero = inputs(0, {1});
    // Two frames from 4294967295 would need number 4294967296, which wraps to 0 in 32 bits.
    std::vector<uint8_t> pastLastFrame = inputs(UINT32_MAX, {1, 1});
    std::vector<uint8_t> badCode = net::encode(net::Hello{1, code("ABCD2345")});
    badCode.back() = '0';  // not in the alphabet
    std::vector<uint8_t> badReason = net::encode(net::Refuse{});
    // Byte 0 holds the type and byte 1 the reason.
    badReason[1] = 9;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"unknown type", {0}},
        {"type past the last", {200, 1, 2}},
        {"truncated", truncated},
        {"trailing byte", trailing},
        {"key bit outside the player's", badKey},
        {"too many frames", tooMany},
        {"no frames", noKeys},
        {"frame 0", frameZero},
        {"frames past the last number", pastLastFrame},
        {"join code character", badCode},
        {"refuse reason", badReason},
        {"oversized", std::vector<uint8_t>(net::maxMessageBytes + 1, 6)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(net::decode(bytes)) << name;
    }
}

TEST(NetJoinCode, FreshCodesAreValidAndDiffer) {
    const net::JoinCode a = net::makeJoinCode(), b = net::makeJoinCode();
    EXPECT_TRUE(net::validJoinCode(a));
    EXPECT_NE(a, b);  // 40 random bits: a repeat is a broken random source
}

TEST(NetJoinCode, TypedAsPlayersWouldTypeIt) {
    EXPECT_EQ(net::parseJoinCode("abcd-2345"), code("ABCD2345"));
    // In order: empty, seven characters, nine, a 0 outside the alphabet, and a space, which is not
    // skipped as the hyphen is.
    for (const char* bad : {"", "ABCD234", "ABCD23456", "ABCD2340", "ABCD 234"}) {
        EXPECT_FALSE(net::parseJoinCode(bad)) << bad;
    }
}

TEST(NetJoinCode, HostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
    };
    // Brackets set an IPv6 address apart from its port; a bare ::1 is all host and gets the
    // default port.
    for (const Case& c : {Case{"example.org", "example.org", net::defaultPort},
                          Case{"10.0.0.2:5000", "10.0.0.2", 5000}, Case{"[::1]:6000", "::1", 6000},
                          Case{"::1", "::1", net::defaultPort}}) {
        const auto parsed = net::parseHostAndPort(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
    }
    // Port 65536 is one more than 16 bits hold, and after a closing bracket only a colon and port
    // may follow.
    for (const char* bad : {"", ":5000", "host:", "host:0", "host:65536", "[::1", "[::1]x"}) {
        EXPECT_FALSE(net::parseHostAndPort(bad)) << bad;
    }
}

}  // namespace
