// Key bytes from something other than the real keyboard and pads (a computer player): the backend
// asks every installed source whenever it delivers input, and hands what they give to the
// keyboard controller like any other key bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class Pc;

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Appends set-1 key bytes to `bytes`. Called often; a source decides itself when to act.
    virtual void poll(Pc& pc, std::vector<uint8_t>& bytes) = 0;
};

}  // namespace pc
