// The key exchange of the two games' link, bound to the join code: SPAKE2 over ristretto255.
//
// Each side sends one group element that hides its fresh secret under the code; only a side that
// used the same code arrives at the same shared secret. Someone who records the exchange learns
// nothing that lets them test guesses of the code at leisure: every guess must be made against
// the host, one handshake each, and the host makes those cost time. From the shared secret come
// a proof of the code for each side and the keys that authenticate every datagram afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "net/protocol.h"

namespace net {

inline constexpr size_t exchangeElementBytes = 32;
inline constexpr size_t exchangeProofBytes = 32;
inline constexpr size_t linkKeyBytes = 32;

using ExchangeElement = std::array<uint8_t, exchangeElementBytes>;
using ExchangeProof = std::array<uint8_t, exchangeProofBytes>;
using LinkKey = std::array<uint8_t, linkKeyBytes>;

// The keys of one side: what it sends is authenticated under `send`, what it takes under
// `receive` (the other side's `send`).
struct LinkKeys {
    LinkKey send{}, receive{};
};

// False when the library cannot start (no random source); nothing secure works then.
bool startCrypto();

class CodeExchange {
  public:
    enum class Role : uint8_t { joiner, host };

    // A fresh secret for this side.
    CodeExchange(Role role, const JoinCode& code);
    ~CodeExchange();
    CodeExchange(const CodeExchange&) = delete;
    CodeExchange& operator=(const CodeExchange&) = delete;

    // What this side sends the other.
    const ExchangeElement& element() const { return element_; }
    // Takes the other side's element; false for one that is no valid element (or that would
    // make the shared secret trivial), and then nothing else may be asked.
    bool finish(std::span<const uint8_t, exchangeElementBytes> theirs);

    // After finish: this side's proof that it used the code, and the check of the other's.
    ExchangeProof proof() const;
    bool checkProof(std::span<const uint8_t, exchangeProofBytes> theirs) const;
    LinkKeys keys() const;

  private:
    ExchangeProof proofOf(Role role) const;

    Role role_;
    std::array<uint8_t, 32> codeScalar_{};
    std::array<uint8_t, 32> secret_{};
    ExchangeElement element_{};
    std::array<uint8_t, 32> transcript_{};  // hash of both elements, the secret and the code
    bool finished_ = false;
};

}  // namespace net
