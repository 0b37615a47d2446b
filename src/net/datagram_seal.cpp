/*
 * Appends a counter and a keyed BLAKE2b tag to outgoing datagrams and checks both on arrival.
 * Sealer and opener meet in tagOf, so the bytes it hashes and their order must be the same on both
 * sides. The opener also keeps a 64-bit window of numbers already taken, which it touches only
 * after the tag has matched.
 */
#include "net/datagram_seal.h"

#include <sodium.h>

namespace net {

namespace {

void tagOf(const LinkKey& key, uint64_t number, std::span<const std::span<const uint8_t>> parts,
           uint8_t tag[sealTagBytes]) {
    uint8_t counter[sealCounterBytes];
    for (size_t i = 0; i < sealCounterBytes; i++) {
        counter[i] = static_cast<uint8_t>(number >> (8 * i));
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, key.data(), key.size(), sealTagBytes);
    // The hash runs on across parts, so the sealer's several buffers and the opener's single body
    // give the same tag for the same bytes.
    for (std::span<const uint8_t> part : parts) {
        crypto_generichash_update(&state, part.data(), part.size());
    }
    crypto_generichash_update(&state, counter, sizeof counter);
    crypto_generichash_final(&state, tag, sealTagBytes);
}

}  // namespace

DatagramSealer::~DatagramSealer() {
    sodium_memzero(key_.data(), key_.size());
}

// `out` must not overlap `parts`: it is cleared first, and the parts are read again for the tag.
void DatagramSealer::seal(std::span<const std::span<const uint8_t>> parts,
                          std::vector<uint8_t>& out) {
    out.clear();
    for (std::span<const uint8_t> part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    const uint64_t number = next_++;
    for (size_t i = 0; i < sealCounterBytes; i++) {
        out.push_back(static_cast<uint8_t>(number >> (8 * i)));
    }
    uint8_t tag[sealTagBytes];
    tagOf(key_, number, parts, tag);
    out.insert(out.end(), tag, tag + sealTagBytes);
}

DatagramOpener::~DatagramOpener() {
    sodium_memzero(key_.data(), key_.size());
}

DatagramOpener::Verdict DatagramOpener::open(std::span<const uint8_t> datagram) {
    if (datagram.size() < sealBytes) {
        return Verdict::forged;
    }
    const size_t body = datagram.size() - sealBytes;
    uint64_t number = 0;
    for (size_t i = 0; i < sealCounterBytes; i++) {
        number |= uint64_t{datagram[body + i]} << (8 * i);
    }
    const std::span<const uint8_t> parts[] = {datagram.first(body)};
    uint8_t tag[sealTagBytes];
    tagOf(key_, number, parts, tag);
    if (crypto_verify_16(tag, datagram.data() + body + sealCounterBytes) != 0) {
        return Verdict::forged;
    }
    // Only a sound datagram moves the window, so forgeries cannot push real ones out of it.
    if (number > highest_) {
        const uint64_t shift = number - highest_;
        // Shifting a 64-bit value by 64 or more is undefined, hence the test. From highest_ 10,
        // number 13 shifts by 3, so 10 moves to bit 3.
        seen_ = shift >= 64 ? 0 : seen_ << shift;
        seen_ |= 1;
        highest_ = number;
        return Verdict::sound;
    }
    const uint64_t age = highest_ - number;
    // Numbers start at 1, so 0 is refused outright. With highest_ 13, a late 11 has age 2: sound
    // once, replayed the second time.
    if (number == 0 || age >= 64 || (seen_ >> age & 1) != 0) {
        return Verdict::replayed;
    }
    seen_ |= uint64_t{1} << age;
    return Verdict::sound;
}

}  // namespace net
