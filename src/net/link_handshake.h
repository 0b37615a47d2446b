// The messages of the UDP link's handshake, before the game's own messages (protocol.h) flow:
// the joiner offers its half of the key exchange, the host answers with its half and a proof of
// the code, the joiner proves the code in turn, and the host welcomes it with the seed, or says
// why not. Pure, like protocol.h: every length and field checked, nothing half read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "net/code_exchange.h"

namespace net {

struct Offer {
    uint16_t version = 0;
    ExchangeElement element{};
};
struct Challenge {
    ExchangeElement element{};
    ExchangeProof proof{};
};
struct Proof {
    ExchangeProof proof{};
};
struct Admit {
    uint64_t seed = 0;
};

enum class RefusalReason : uint8_t {
    wrongCode = 1,
    otherVersion = 2,
    gameFull = 3,
    tooManyGuesses = 4,  // wrong codes came from there (or from everywhere) too fast
};
struct Refusal {
    RefusalReason reason = RefusalReason::wrongCode;
    uint16_t version = 0;            // the refusing side's
    uint16_t retryAfterSeconds = 0;  // tooManyGuesses: when the host listens again
};

using HandshakeMessage = std::variant<Offer, Challenge, Proof, Admit, Refusal>;

std::vector<uint8_t> encode(const HandshakeMessage& message);
std::optional<HandshakeMessage> decodeHandshake(std::span<const uint8_t> bytes);

}  // namespace net
