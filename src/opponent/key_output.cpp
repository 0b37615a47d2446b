/*
 * Only keys whose remembered state differs from the new intent produce bytes, and a key code of 0
 * never does.
 */
#include "opponent/key_output.h"

namespace opponent {

void KeyOutput::set(uint8_t key, bool& down, bool wanted, std::vector<uint8_t>& bytes) {
    if (key == 0 || down == wanted) {
        return;
    }
    down = wanted;
    // A break byte is the make byte with its top bit set: 0x48 when pressed, 0xC8 when released.
    bytes.push_back(wanted ? key : static_cast<uint8_t>(key | 0x80));
}

void KeyOutput::hold(const KeyIntent& intent, std::vector<uint8_t>& bytes) {
    const int dx = intent.direction == noDirection ? 0 : stepX[intent.direction];
    const int dy = intent.direction == noDirection ? 0 : stepY[intent.direction];
    set(keys_.up, up_, dy < 0, bytes);
    set(keys_.down, down_, dy > 0, bytes);
    set(keys_.left, left_, dx < 0, bytes);
    set(keys_.right, right_, dx > 0, bytes);
    set(keys_.fire, fire_, intent.fire, bytes);
    held_ = intent;
}

}  // namespace opponent
