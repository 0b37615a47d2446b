// Where the two players' keys meet the game's key-down table in network play.
//
// The game's own keyboard handler keeps running; it is wrapped so that it writes this machine's
// keys into a table of their own, while the game's table holds, for the players' keys, what the
// frame is to see: the own keys steering the own tank, the other player's steering theirs.
#pragma once

#include <cstdint>

#include "keyboard/key_state.h"

namespace net {

class KeyLink {
  public:
    // `ownPlayer`: 1 Blue (the host), 2 Green (the joiner).
    explicit KeyLink(int ownPlayer);
    ~KeyLink();
    KeyLink(const KeyLink&) = delete;
    KeyLink& operator=(const KeyLink&) = delete;

    // Takes over vector 9 once the match has installed the game's handler; the keys start
    // released, as the game's own table does.
    void attach();
    // True when the game has just installed its handler for a new match.
    bool matchBegun() const;
    int ownPlayer() const { return ownPlayer_; }
    // This machine's keys now: either key set steers the own tank; ESC is shared.
    uint8_t localKeys() const;
    // Writes the players' entries of the game's table for one frame.
    void present(uint8_t ownKeys, uint8_t otherKeys);
    // Keys this machine's player alone decides, which a replayed frame must not see again.
    void hideLocalOnlyKeys();
    void showLocalOnlyKeys();

  private:
    static void interrupt();
    void swapPlayerEntries();

    int ownPlayer_;
    keyboard::KeyDownTable physical_{};
    uint8_t hiddenSoundOn_ = 0, hiddenSoundOff_ = 0;
};

}  // namespace net
