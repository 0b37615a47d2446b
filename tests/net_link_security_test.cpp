// The pieces that keep a stranger out of the link: the key exchange bound to the join code, the
// seals on datagrams, and the cost of guessing codes.
#include <gtest/gtest.h>

#include "net/code_exchange.h"
#include "net/datagram_seal.h"
#include "net/guess_limits.h"
#include "net/join_code.h"

namespace {

struct Exchanged {
    net::CodeExchange joiner, host;
    bool joinerFinished, hostFinished;
};

std::unique_ptr<Exchanged> exchange(const char* joinerCode, const char* hostCode) {
    EXPECT_TRUE(net::startCrypto());
    auto e = std::unique_ptr<Exchanged>(
        new Exchanged{{net::CodeExchange::Role::joiner, *net::parseJoinCode(joinerCode)},
                      {net::CodeExchange::Role::host, *net::parseJoinCode(hostCode)},
                      false,
                      false});
    e->hostFinished = e->host.finish(e->joiner.element());
    e->joinerFinished = e->joiner.finish(e->host.element());
    return e;
}

TEST(NetCodeExchange, TheSameCodeGivesBothSidesTheSameKeysAndProofs) {
    const auto e = exchange("ABCD2345", "ABCD2345");
    ASSERT_TRUE(e->hostFinished && e->joinerFinished);
    EXPECT_TRUE(e->host.checkProof(e->joiner.proof()));
    EXPECT_TRUE(e->joiner.checkProof(e->host.proof()));
    EXPECT_NE(e->joiner.proof(), e->host.proof());  // a proof cannot be sent back as the other's
    EXPECT_EQ(e->joiner.keys().send, e->host.keys().receive);
    EXPECT_EQ(e->joiner.keys().receive, e->host.keys().send);
    EXPECT_NE(e->joiner.keys().send, e->joiner.keys().receive);

    // Fresh secrets every time: nothing of one session serves in another.
    const auto again = exchange("ABCD2345", "ABCD2345");
    EXPECT_NE(again->joiner.element(), e->joiner.element());
    EXPECT_NE(again->joiner.keys().send, e->joiner.keys().send);
}

TEST(NetCodeExchange, AnotherCodeFailsBothProofs) {
    const auto e = exchange("ABCD2345", "ABCD2346");
    ASSERT_TRUE(e->hostFinished && e->joinerFinished);
    EXPECT_FALSE(e->joiner.checkProof(e->host.proof()));
    EXPECT_FALSE(e->host.checkProof(e->joiner.proof()));
    EXPECT_NE(e->joiner.keys().send, e->host.keys().receive);
}

TEST(NetCodeExchange, RefusesWhatIsNoElement) {
    ASSERT_TRUE(net::startCrypto());
    net::CodeExchange host(net::CodeExchange::Role::host, *net::parseJoinCode("ABCD2345"));
    net::ExchangeElement bad{};
    bad.fill(0xFF);
    EXPECT_FALSE(host.finish(bad));
    EXPECT_FALSE(host.checkProof(net::ExchangeProof{}));
}

TEST(NetDatagramSeal, OnlySoundDatagramsOpenAndEachOnlyOnce) {
    net::LinkKey key{};
    key[0] = 7;
    net::DatagramSealer sealer(key);
    net::DatagramOpener opener(key);
    std::vector<std::vector<uint8_t>> sent;
    for (uint8_t i = 0; i < 80; i++) {
        const std::vector<uint8_t> head = {1, 2, i}, body = {9, 9};
        const std::span<const uint8_t> parts[] = {head, body};
        std::vector<uint8_t> out;
        sealer.seal(parts, out);
        ASSERT_EQ(out.size(), 5 + net::sealBytes);
        sent.push_back(out);
    }
    using V = net::DatagramOpener::Verdict;
    EXPECT_EQ(opener.open(sent[1]), V::sound);
    EXPECT_EQ(opener.open(sent[0]), V::sound);  // late, within the window
    EXPECT_EQ(opener.open(sent[1]), V::replayed);
    EXPECT_EQ(opener.open(sent[70]), V::sound);
    EXPECT_EQ(opener.open(sent[2]), V::replayed);  // too old to tell: refused
    EXPECT_EQ(opener.open(sent[69]), V::sound);

    struct Case {
        const char* name;
        std::vector<uint8_t> datagram;
    };
    std::vector<uint8_t> altered = sent[71];
    altered[2] ^= 1;
    std::vector<uint8_t> renumbered = sent[72];
    renumbered[5] ^= 1;  // the counter: the seal covers it
    std::vector<uint8_t> badTag = sent[73];
    badTag.back() ^= 0x80;
    const std::vector<uint8_t> shortened(sent[74].begin(), sent[74].end() - 1);
    net::LinkKey otherKey = key;
    otherKey[1] = 1;
    net::DatagramSealer stranger(otherKey);
    std::vector<uint8_t> strangers;
    const std::vector<uint8_t> same = {1, 2, 75, 9, 9};
    const std::span<const uint8_t> parts[] = {same};
    stranger.seal(parts, strangers);
    for (const Case& c : {Case{"a byte altered", altered}, Case{"another number", renumbered},
                          Case{"the tag altered", badTag}, Case{"cut short", shortened},
                          Case{"another key", strangers}, Case{"too short for a seal", {1, 2}}}) {
        EXPECT_EQ(opener.open(c.datagram), V::forged) << c.name;
    }
    // Forgeries moved nothing: the datagrams they were made from still open.
    EXPECT_EQ(opener.open(sent[71]), V::sound);
    EXPECT_EQ(opener.open(sent[75]), V::sound);
}

TEST(NetGuessLimits, TriesFromOneAddressWaitLongerEachTimeAndAllTogetherAreCapped) {
    net::GuessLimits limits;
    uint64_t now = 1000;
    const uint32_t guesser = 0x0A000001, player = 0x0A000002;
    EXPECT_EQ(limits.tryFrom(guesser, now), 0u);
    EXPECT_EQ(limits.tryFrom(guesser, now), 0u);  // a second try at once: a typo forgiven
    // Then 1 s, 2 s, 4 s, 8 s ... between tries, never more than a minute.
    for (uint64_t wait : {1000u, 2000u, 4000u, 8000u, 16000u, 32000u, 60000u, 60000u}) {
        EXPECT_EQ(limits.tryFrom(guesser, now), wait);
        now += wait;
        EXPECT_EQ(limits.tryFrom(guesser, now - 1), 1u);
        EXPECT_EQ(limits.tryFrom(guesser, now), 0u) << wait;
    }
    // The right code gives its try back and clears the address.
    limits.succeeded(guesser);
    EXPECT_EQ(limits.tryFrom(guesser, now), 0u);

    // Many addresses at once: a burst, then one try every few seconds for all of them.
    net::GuessLimits all;
    int admitted = 0;
    for (uint32_t a = 1; a <= 100; a++) {
        admitted += all.tryFrom(a, now) == 0 ? 1 : 0;
    }
    EXPECT_EQ(admitted, static_cast<int>(net::GuessLimits::burst));
    EXPECT_GT(all.tryFrom(player, now), 0u);
    EXPECT_EQ(all.tryFrom(player, now + net::GuessLimits::refillMilliseconds), 0u);
}

}  // namespace
