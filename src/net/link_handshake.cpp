/*
 * Turns the handshake messages into bytes and back. A message is one type byte followed by its
 * fields in a fixed order without padding, numbers low byte first. encode() picks the Encoder
 * overload for the variant's alternative; decodeHandshake() switches on the first byte and accepts
 * only the exact length of that type, so a field added on one side has to be added on the other,
 * length check included.
 */
#include "net/link_handshake.h"

#include <algorithm>

namespace net {

namespace {

// Apart from the game's own message types, so that neither is taken for the other.
enum class Type : uint8_t { offer = 0x41, challenge, proof, admit, refusal };

// Low byte first whatever the machine's own order: 0x1234 goes out as 34 12, and get16() puts it
// together again.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

template <size_t N>
void putBytes(std::vector<uint8_t>& out, const std::array<uint8_t, N>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// std::visit needs an overload for every alternative of HandshakeMessage, so a new message type
// does not compile until it has one here.
struct Encoder {
    std::vector<uint8_t>& out;
    void operator()(const Offer& m) const {
        out.push_back(static_cast<uint8_t>(Type::offer));
        put16(out, m.version);
        putBytes(out, m.element);
    }
    void operator()(const Challenge& m) const {
        out.push_back(static_cast<uint8_t>(Type::challenge));
        putBytes(out, m.element);
        putBytes(out, m.proof);
    }
    void operator()(const Proof& m) const {
        out.push_back(static_cast<uint8_t>(Type::proof));
        putBytes(out, m.proof);
    }
    void operator()(const Admit& m) const {
        out.push_back(static_cast<uint8_t>(Type::admit));
        for (int i = 0; i < 8; i++) {
            out.push_back(static_cast<uint8_t>(m.seed >> (8 * i)));
        }
    }
    void operator()(const Refusal& m) const {
        out.push_back(static_cast<uint8_t>(Type::refusal));
        out.push_back(static_cast<uint8_t>(m.reason));
        put16(out, m.version);
        put16(out, m.retryAfterSeconds);
    }
};

// Checks no bounds, like getBytes(): the caller has compared the whole length first.
uint16_t get16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

template <size_t N>
std::array<uint8_t, N> getBytes(std::span<const uint8_t> b, size_t at) {
    std::array<uint8_t, N> out{};
    std::copy_n(b.begin() + static_cast<ptrdiff_t>(at), N, out.begin());
    return out;
}

}  // namespace

std::vector<uint8_t> encode(const HandshakeMessage& message) {
    std::vector<uint8_t> out;
    std::visit(Encoder{out}, message);
    return out;
}

std::optional<HandshakeMessage> decodeHandshake(std::span<const uint8_t> b) {
    if (b.empty()) {
        return std::nullopt;
    }
    const size_t n = b.size();
    switch (static_cast<Type>(b[0])) {
        case Type::offer:
            if (n != 1 + 2 + exchangeElementBytes) {
                return std::nullopt;
            }
            return Offer{get16(b, 1), getBytes<exchangeElementBytes>(b, 3)};
        case Type::challenge:
            if (n != 1 + exchangeElementBytes + exchangeProofBytes) {
                return std::nullopt;
            }
            return Challenge{getBytes<exchangeElementBytes>(b, 1),
                             getBytes<exchangeProofBytes>(b, 1 + exchangeElementBytes)};
        case Type::proof:
            if (n != 1 + exchangeProofBytes) {
                return std::nullopt;
            }
            return Proof{getBytes<exchangeProofBytes>(b, 1)};
        case Type::admit: {
            if (n != 9) {
                return std::nullopt;
            }
            Admit m;
            for (int i = 0; i < 8; i++) {
                // Widened to 64 bits before the shift, since a byte promotes only to int and the
                // shifts reach 56.
                m.seed |= uint64_t{b[1 + static_cast<size_t>(i)]} << (8 * i);
            }
            return m;
        }
        case Type::refusal: {
            // The reason has to lie in 1 to 4 before it is cast, so that no unnamed RefusalReason
            // gets out; a new reason raises the 4.
            if (n != 6 || b[1] < 1 || b[1] > 4) {
                return std::nullopt;
            }
            return Refusal{static_cast<RefusalReason>(b[1]), get16(b, 2), get16(b, 4)};
        }
    }
    return std::nullopt;
}

}  // namespace net
