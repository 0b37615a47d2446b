/*
 * Rewrites keyboard bytes in a match so that the keys of a computer's tank steer the person's
 * instead. filter() decodes each key and asks targetOf() which key it stands for. sentAs_ keeps
 * the answer until the key goes up, so letGo() releases what was pressed even if the seats or the
 * mode have changed since. holders_ counts the keys behind each target, so the break goes out only
 * with the last of them.
 */
#include "platform/person_keys.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int notPlayers = -1;  // a key no tank reads
constexpr int dropped = 0;      // a key of a tank only the computer steers

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void passOn(uint8_t byte, bool extended, std::vector<uint8_t>& out) {
    if (extended) {
        out.push_back(0xE0);
    }
    out.push_back(byte);
}

// Each key of a seat with the key of the other seat that does the same.
struct SameKey {
    uint8_t SeatKeys::*key;
    uint8_t SeatKeys::*counterpart;
};
// otherDown is paired with the other seat's `down`, so both of a seat's down keys lead to the same
// target.
constexpr SameKey sameKeys[] = {
    {&SeatKeys::up, &SeatKeys::up},     {&SeatKeys::down, &SeatKeys::down},
    {&SeatKeys::left, &SeatKeys::left}, {&SeatKeys::right, &SeatKeys::right},
    {&SeatKeys::fire, &SeatKeys::fire}, {&SeatKeys::otherDown, &SeatKeys::down},
};

}  // namespace

void PersonKeys::setComputerSeats(int seats) {
    computerSeats_ = seats;
}

int PersonKeys::targetOf(uint8_t make) const {
    for (int seat = 1; seat <= 2; seat++) {
        // A seat's number is also its bit in computerSeats_, and 3 - seat is the other seat.
        const bool computers = (computerSeats_ & seat) != 0;
        const SeatKeys& keys = layout_.seats[seat];
        const SeatKeys& other = layout_.seats[3 - seat];
        for (const SameKey& same : sameKeys) {
            // 0 means the seat has no such key, so it must not match a make code of 0.
            if (keys.*same.key == 0 || keys.*same.key != make) {
                continue;
            }
            if (!computers) {
                return make;
            }
            return (computerSeats_ & (3 - seat)) != 0 ? dropped : other.*same.counterpart;
        }
    }
    return notPlayers;
}

void PersonKeys::letGo(int source, std::vector<uint8_t>& out) {
    // Call only while sentAs_[source] is not 0: otherwise holders_[0] would wrap from 0 to 255.
    const uint8_t target = sentAs_[source];
    sentAs_[source] = 0;
    if (--holders_[target] == 0) {
        append(out, pc::breakBytes(*pcKeyOfMake(target)));
    }
}

std::vector<uint8_t> PersonKeys::filter(const std::vector<uint8_t>& bytes, PadMode mode) {
    // Even with no computer seat left, bytes go through the loop until the last rewritten key is
    // up, or its break would name the wrong key.
    if (computerSeats_ == 0 &&
        std::all_of(holders_.begin(), holders_.end(), [](uint8_t n) { return n == 0; })) {
        return bytes;
    }
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size(); i++) {
        uint8_t byte = bytes[i];
        if (byte == pc::allKeysUp) {
            sentAs_.fill(0);
            holders_.fill(0);
            out.push_back(byte);
            continue;
        }
        const bool extended = byte == 0xE0 && i + 1 < bytes.size();
        if (extended) {
            byte = bytes[++i];
        }
        const uint8_t make = byte & 0x7F;
        const int source = make + (extended ? 128 : 0);
        const bool pressed = byte < 0x80;
        if (sentAs_[source] != 0) {
            if (pressed && mode == PadMode::play) {
                // Uses the recorded key and does not count it again, since a single break has to
                // undo all the repeats.
                append(out, pc::makeBytes(*pcKeyOfMake(sentAs_[source])));  // a repeat
                continue;
            }
            // A press outside a match gets here too: the match's key goes up first, then the press
            // goes on below as itself.
            letGo(source, out);
            if (!pressed) {
                continue;
            }
        }
        const int target = mode == PadMode::play ? targetOf(make) : notPlayers;
        if (target == notPlayers) {
            passOn(byte, extended, out);
        } else if (target != dropped && pressed) {
            sentAs_[source] = static_cast<uint8_t>(target);
            holders_[target]++;
            append(out, pc::makeBytes(*pcKeyOfMake(static_cast<uint8_t>(target))));
        } else if (target != dropped && holders_[target] == 0) {
            // Pressed before the match: the game has the key as up already, unless another holds
            // it down.
            append(out, pc::breakBytes(*pcKeyOfMake(static_cast<uint8_t>(target))));
        }
    }
    return out;
}

}  // namespace platform
