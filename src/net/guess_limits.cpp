/*
 * Charges a try against two limits: a bucket of tokens shared by all addresses, and a delay kept
 * for the single address. The caller supplies the time in milliseconds, and the bucket is topped
 * up from it at the start of a try.
 */
#include "net/guess_limits.h"

#include <algorithm>

namespace net {

void GuessLimits::refill(uint64_t now) {
    // The first call, or a clock that went back, only sets the starting point; the unsigned
    // subtraction below would otherwise wrap to a huge refill.
    if (refilledAt_ == 0 || now < refilledAt_) {
        refilledAt_ = now;
        return;
    }
    tokens_ = std::min(burst, tokens_ + static_cast<double>(now - refilledAt_) /
                                            static_cast<double>(refillMilliseconds));
    refilledAt_ = now;
}

uint64_t GuessLimits::tryFrom(uint32_t address, uint64_t now) {
    refill(now);
    Record& record = records_[address];
    // Checked before the bucket, so an address still waiting uses up no shared token.
    if (record.nextAllowed > now) {
        return record.nextAllowed - now;
    }
    if (tokens_ < 1) {
        // With 0.25 tokens left the wait is 0.75 * 3000 + 1 = 2251 ms; the 1 keeps a refusal from
        // returning 0, which means allowed.
        return static_cast<uint64_t>((1 - tokens_) * static_cast<double>(refillMilliseconds)) + 1;
    }
    tokens_ -= 1;
    record.tries++;
    if (record.tries >= 2) {
        // Try 2 gives 0 doublings and 1 s, try 3 gives 2 s; from try 8 on, 64 s is cut to 60 s.
        const uint32_t doublings = std::min<uint32_t>(record.tries - 2, 6);
        record.nextAllowed =
            now + std::min(firstDelayMilliseconds << doublings, longestDelayMilliseconds);
    }
    // Forget the address that waited longest ago rather than grow without end; it loses only
    // its growing delay, never the cap on all.
    if (records_.size() > rememberedAddresses) {
        auto oldest = std::min_element(records_.begin(), records_.end(), [](auto& a, auto& b) {
            return a.second.nextAllowed < b.second.nextAllowed;
        });
        records_.erase(oldest);
    }
    return 0;
}

void GuessLimits::succeeded(uint32_t address) {
    records_.erase(address);
    tokens_ = std::min(burst, tokens_ + 1);
}

}  // namespace net
