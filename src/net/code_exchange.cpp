/*
 * Runs one side of a Diffie-Hellman exchange whose public elements are masked by the join code,
 * using libsodium. The constructor turns the code into a scalar, draws a secret and builds the
 * element to send. A successful finish unmasks the other side's element and hashes the result into
 * the transcript, from which the proofs and both sending keys are derived, so it has to come
 * before them.
 */
#include "net/code_exchange.h"

#include <sodium.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace net {

namespace {

using Point = std::array<uint8_t, crypto_core_ristretto255_BYTES>;
using Scalar = std::array<uint8_t, crypto_core_ristretto255_SCALARBYTES>;

static_assert(crypto_core_ristretto255_BYTES == exchangeElementBytes);

// Unkeyed hash of the label followed by the data. The label separates the uses, and both sides
// must have it byte for byte the same.
void hash(std::string_view label, std::span<const uint8_t> data, std::span<uint8_t> out) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, out.size());
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(label.data()), label.size());
    crypto_generichash_update(&state, data.data(), data.size());
    crypto_generichash_final(&state, out.data(), out.size());
}

// The two fixed elements the secrets are hidden under. Mapped from hashes, so that nobody knows
// their logarithms, which is what keeps the exchange from telling the code.
Point fixedPoint(std::string_view label) {
    // The mapping to a group element takes 64 bytes of hash, twice the size of the element.
    uint8_t wide[64];
    hash(label, {}, wide);
    Point p{};
    crypto_core_ristretto255_from_hash(p.data(), wide);
    return p;
}

const Point& joinerMask() {
    static const Point p = fixedPoint("zirkovad link exchange: joiner mask");
    return p;
}

const Point& hostMask() {
    static const Point p = fixedPoint("zirkovad link exchange: host mask");
    return p;
}

// Subkeys of the transcript, by number.
enum KeyId : uint64_t { joinerSends = 1, hostSends = 2, joinerProof = 3, hostProof = 4 };
constexpr char keyContext[crypto_kdf_CONTEXTBYTES + 1] = "zkvdlink";

// The same transcript and number give the same key on both sides; renumbering KeyId would break
// agreement with the other game.
LinkKey subkey(const std::array<uint8_t, crypto_kdf_KEYBYTES>& transcript, KeyId id) {
    LinkKey key{};
    crypto_kdf_derive_from_key(key.data(), key.size(), id, keyContext, transcript.data());
    return key;
}

}  // namespace

// sodium_init returns 1 if it had already run, which counts as success; later calls get the stored
// result.
bool startCrypto() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

CodeExchange::CodeExchange(Role role, const JoinCode& code) : role_(role) {
    uint8_t wide[64];
    hash("zirkovad link exchange: code",
         {reinterpret_cast<const uint8_t*>(code.data()), code.size()}, wide);
    // Reducing 64 bytes rather than 32 leaves the scalar practically unbiased modulo the group
    // order.
    crypto_core_ristretto255_scalar_reduce(codeScalar_.data(), wide);
    sodium_memzero(wide, sizeof wide);

    crypto_core_ristretto255_scalar_random(secret_.data());
    Point own{}, masked{};
    crypto_scalarmult_ristretto255_base(own.data(), secret_.data());
    const Point& mask = role == Role::joiner ? joinerMask() : hostMask();
    // The code's scalar is never zero in practice; were it, the element would only go unmasked.
    if (crypto_scalarmult_ristretto255(masked.data(), codeScalar_.data(), mask.data()) != 0) {
        masked = {};
    }
    // With secret x, code scalar w and mask M, the element is x*B + w*M, B being the group's base
    // point.
    crypto_core_ristretto255_add(element_.data(), own.data(), masked.data());
}

CodeExchange::~CodeExchange() {
    sodium_memzero(secret_.data(), secret_.size());
    sodium_memzero(codeScalar_.data(), codeScalar_.size());
    sodium_memzero(transcript_.data(), transcript_.size());
}

// Taking w*N off the other side's y*B + w*N leaves y*B, and x times that is the x*y*B both sides
// reach. A different code leaves a remainder of N, so the results differ and the proofs fail,
// though finish itself still returns true.
bool CodeExchange::finish(std::span<const uint8_t, exchangeElementBytes> theirs) {
    finished_ = false;
    if (crypto_core_ristretto255_is_valid_point(theirs.data()) != 1) {
        return false;
    }
    const Point& theirMask = role_ == Role::joiner ? hostMask() : joinerMask();
    Point masked{}, unmasked{}, shared{};
    if (crypto_scalarmult_ristretto255(masked.data(), codeScalar_.data(), theirMask.data()) != 0) {
        return false;
    }
    crypto_core_ristretto255_sub(unmasked.data(), theirs.data(), masked.data());
    if (crypto_scalarmult_ristretto255(shared.data(), secret_.data(), unmasked.data()) != 0) {
        return false;  // the identity: the other side chose its element to learn nothing new
    }
    // The joiner's element goes first whichever side computes this; otherwise the two transcripts
    // would not match.
    const uint8_t* joiner = role_ == Role::joiner ? element_.data() : theirs.data();
    const uint8_t* host = role_ == Role::joiner ? theirs.data() : element_.data();
    std::array<uint8_t, 32 * 4> all{};
    std::memcpy(all.data(), joiner, 32);
    std::memcpy(all.data() + 32, host, 32);
    std::memcpy(all.data() + 64, shared.data(), 32);
    std::memcpy(all.data() + 96, codeScalar_.data(), 32);
    hash("zirkovad link exchange: transcript", all, transcript_);
    sodium_memzero(all.data(), all.size());
    sodium_memzero(shared.data(), shared.size());
    finished_ = true;
    return true;
}

ExchangeProof CodeExchange::proofOf(Role role) const {
    const LinkKey key = subkey(transcript_, role == Role::joiner ? joinerProof : hostProof);
    ExchangeProof proof{};
    static constexpr uint8_t label[] = "proof of the join code";
    // sizeof counts the label's closing zero byte, so 23 bytes are hashed; both sides must keep
    // that.
    crypto_generichash(proof.data(), proof.size(), label, sizeof label, key.data(), key.size());
    return proof;
}

ExchangeProof CodeExchange::proof() const {
    return finished_ ? proofOf(role_) : ExchangeProof{};
}

bool CodeExchange::checkProof(std::span<const uint8_t, exchangeProofBytes> theirs) const {
    if (!finished_) {
        return false;
    }
    // The expected proof is made under the other role's subkey, so sending this side's own proof
    // back does not pass.
    const ExchangeProof expected = proofOf(role_ == Role::joiner ? Role::host : Role::joiner);
    return sodium_memcmp(expected.data(), theirs.data(), expected.size()) == 0;
}

LinkKeys CodeExchange::keys() const {
    const LinkKey joiner = subkey(transcript_, joinerSends);
    const LinkKey host = subkey(transcript_, hostSends);
    // The pair is {send, receive}, swapped by role: the host's receive key is the joiner's send
    // key.
    return role_ == Role::joiner ? LinkKeys{joiner, host} : LinkKeys{host, joiner};
}

}  // namespace net
