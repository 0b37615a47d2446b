// The keyboard controller behind ports 60h and 61h, and the end-of-interrupt port 20h.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class KeyboardController {
  public:
    // A byte from the keyboard (set-1 make/break code, E0h prefix, FFh overrun).
    void receive(uint8_t byte);
    bool hasPendingByte() const { return count_ > 0; }

    // Port 60h: the byte the controller is presenting.
    uint8_t readData() const { return latch_; }
    // Port 61h: the acknowledge pulse (bit 7 set, then clear) lets the next byte in.
    uint8_t readControl() const { return control_; }
    void writeControl(uint8_t value);
    // Port 20h: end of interrupt.
    void endOfInterrupt() { eoiCount_++; }
    uint32_t endOfInterruptCount() const { return eoiCount_; }

    // Used by Pc::deliverKeyboardInterrupts: present the next byte, and afterwards drop it if the
    // handler did not acknowledge it (so a handler that never acknowledges cannot hang the PC).
    bool presentNext();
    void finishInterrupt();

  private:
    void consume();

    static constexpr int capacity = 256;
    std::array<uint8_t, capacity> queue_{};
    int head_ = 0;
    int count_ = 0;
    uint8_t latch_ = 0;
    uint8_t control_ = 0;
    bool latchedIsHead_ = false;  // port 60h shows the byte at the head of the queue
    bool acknowledged_ = false;   // the current interrupt's handler pulsed port 61h
    uint32_t eoiCount_ = 0;
};

}  // namespace pc
