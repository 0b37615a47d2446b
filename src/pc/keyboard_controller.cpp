#include "pc/keyboard_controller.h"

namespace pc {

void KeyboardController::receive(uint8_t byte) {
    if (count_ == capacity) {
        return;  // the controller's buffer overflows like a real one: the byte is lost
    }
    queue_[(head_ + count_) % capacity] = byte;
    count_++;
}

bool KeyboardController::presentNext() {
    if (count_ == 0) {
        return false;
    }
    latch_ = queue_[head_];
    latchedIsHead_ = true;
    acknowledged_ = false;
    return true;
}

void KeyboardController::consume() {
    if (latchedIsHead_) {
        head_ = (head_ + 1) % capacity;
        count_--;
        latchedIsHead_ = false;
    }
    // The next byte, if any, is on port 60h at once: a handler that reads again sees it.
    if (count_ > 0) {
        latch_ = queue_[head_];
        latchedIsHead_ = true;
    }
}

void KeyboardController::writeControl(uint8_t value) {
    const bool wasSet = (control_ & 0x80) != 0;
    control_ = value;
    if (wasSet && (value & 0x80) == 0) {
        consume();
        acknowledged_ = true;
    }
}

void KeyboardController::finishInterrupt() {
    if (!acknowledged_) {
        consume();
    }
}

}  // namespace pc
