// What guessing a host's join code costs: after a second try an address waits before each next
// one, longer every time (1 s, 2 s, 4 s ... up to a minute; a player who mistyped once does not
// wait), and all addresses together get a few tries a minute. A try that proves the code is
// given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace net {

class GuessLimits {
  public:
    static constexpr uint64_t firstDelayMilliseconds = 1000;
    static constexpr uint64_t longestDelayMilliseconds = 60'000;
    static constexpr double burst = 10;                   // tries at once, from anywhere
    static constexpr uint64_t refillMilliseconds = 3000;  // one more try this often
    static constexpr size_t rememberedAddresses = 4096;

    // 0 when `address` may try now (and the try is counted); otherwise how long it must wait.
    uint64_t tryFrom(uint32_t address, uint64_t nowMilliseconds);
    // The try proved the code.
    void succeeded(uint32_t address);

  private:
    struct Record {
        uint32_t tries = 0;
        uint64_t nextAllowed = 0;
    };
    void refill(uint64_t now);

    std::map<uint32_t, Record> records_;
    double tokens_ = burst;
    uint64_t refilledAt_ = 0;
};

}  // namespace net
