// Against the computer, the person's keys: in a match either key set (and any pad) steers the
// person's tank, and nothing the person presses reaches the computer's tank, whose keys are the
// computer's alone. Outside a match every key stays what it is, so that Enter and the cursor keys
// still answer the text screens.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pad_mapper.h"

namespace platform {

class PersonKeys {
  public:
    explicit PersonKeys(const PadLayout& layout) : layout_(layout) {}

    // 0: no computer, every key passes; 1 or 2: the computer plays that tank; 3: both.
    void setComputerSeats(int seats);
    int computerSeats() const { return computerSeats_; }

    // Rewrites the set-1 bytes of the keyboard and the pads for the PC, which reads them in
    // `mode`. A key held when a match begins or ends is let go as it was pressed.
    std::vector<uint8_t> filter(const std::vector<uint8_t>& bytes, PadMode mode);

  private:
    // The make code a player's key holds down in a match (the game reads no E0h prefix): -1 for
    // a key no tank reads, 0 for one that must not reach the game.
    int targetOf(uint8_t make) const;
    // Lets go of what `source` holds down for the game.
    void letGo(int source, std::vector<uint8_t>& out);

    PadLayout layout_;
    int computerSeats_ = 0;
    // For each key (make + 128 with E0h) held in a match: the key it holds down for the game.
    std::array<uint8_t, 256> sentAs_{};
    // How many keys hold each of the game's keys down.
    std::array<uint8_t, 128> holders_{};
};

}  // namespace platform
