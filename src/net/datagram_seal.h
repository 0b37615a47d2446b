// Every datagram of an established link ends in a seal: a number that never repeats in that
// direction and a keyed hash of the datagram with it. A datagram that was forged, altered or sent
// again (by anyone: a stranger with the peer's address, a recording) fails the check and is
// dropped before the network library reads a byte of it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/code_exchange.h"

namespace net {

inline constexpr size_t sealCounterBytes = 8;
inline constexpr size_t sealTagBytes = 16;
inline constexpr size_t sealBytes = sealCounterBytes + sealTagBytes;

class DatagramSealer {
  public:
    explicit DatagramSealer(const LinkKey& key) : key_(key) {}
    ~DatagramSealer();
    // `out` becomes the datagram followed by its seal.
    void seal(std::span<const std::span<const uint8_t>> parts, std::vector<uint8_t>& out);

  private:
    LinkKey key_;
    uint64_t next_ = 1;
};

class DatagramOpener {
  public:
    enum class Verdict : uint8_t { sound, forged, replayed };

    explicit DatagramOpener(const LinkKey& key) : key_(key) {}
    ~DatagramOpener();
    // A sound datagram's own length is its length less sealBytes. Datagrams may come late or out
    // of order (within the last 64 numbers); each number is taken once.
    Verdict open(std::span<const uint8_t> datagram);

  private:
    LinkKey key_;
    uint64_t highest_ = 0;
    uint64_t seen_ = 0;  // bit i: number highest_ - i came
};

}  // namespace net
