// The computer's hands on its tank's five keys: what it wants held becomes make and break
// bytes for the keyboard controller, at most one change per key per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "opponent/compass.h"
#include "pc/seat_keys.h"

namespace opponent {

struct KeyIntent {
    int direction = noDirection;
    bool fire = false;
};

class KeyOutput {
  public:
    explicit KeyOutput(const pc::SeatKeys& keys) : keys_(keys) {}
    // Presses and releases so that exactly `intent` is held.
    void hold(const KeyIntent& intent, std::vector<uint8_t>& bytes);
    void releaseAll(std::vector<uint8_t>& bytes) { hold({}, bytes); }
    const KeyIntent& held() const { return held_; }

  private:
    void set(uint8_t key, bool& down, bool wanted, std::vector<uint8_t>& bytes);

    pc::SeatKeys keys_;
    KeyIntent held_{};
    bool up_ = false, down_ = false, left_ = false, right_ = false, fire_ = false;
};

}  // namespace opponent
