// The browser's key events as PC keyboard bytes. The page keeps the window's own keys (F11,
// Alt+Enter) to itself, so everything that arrives here is the PC's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/key_table.h"

namespace platform::web {

class WebKeys {
  public:
    // `usage`: the key's HID usage. A repeat sends the make code again, as a PC's typematic
    // repeat does; a release only follows a make that was sent.
    std::vector<uint8_t> handle(int usage, bool pressed);
    std::vector<uint8_t> allUp();

  private:
    std::array<bool, hidUsageCount> down_{};
};

}  // namespace platform::web
