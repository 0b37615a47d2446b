// The browser's gamepads (standard layout) as the pad mapper's input. The browser only tells a
// pad's state, so each look is compared with the one before.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/pad_mapper.h"
#include "platform/web/browser.h"

namespace platform::web {

class WebPads {
  public:
    explicit WebPads(const PadLayout& layout) : mapper_(layout) {}

    // One look at the pads: `words` as zw_pads wrote them, `count` pads. Returns the bytes for
    // the keyboard controller.
    std::vector<uint8_t> update(const int32_t* words, int count, PadMode mode);
    std::vector<uint8_t> follow(PadMode mode) { return mapper_.setMode(mode); }
    void forgetHeld() { mapper_.forgetHeld(); }
    bool connected() const { return !pads_.empty(); }

  private:
    using State = std::array<int32_t, padStateWords>;
    void compare(int32_t pad, const State& before, const State& now, std::vector<uint8_t>& out);

    PadMapper mapper_;
    std::map<int32_t, State> pads_;  // by the browser's index
};

}  // namespace platform::web
