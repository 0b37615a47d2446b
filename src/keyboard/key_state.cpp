#include "keyboard/key_state.h"

namespace keyboard {

KeyDownTable keyDown{};
const KeyAssignment keyAssignment{{0, 29, 28}, {0, 17, 72}, {0, 45, 80}, {0, 32, 77}, {0, 30, 75}};

void installKeyboard() {}
void removeKeyboard() {}
bool keyboardInstalled() {
    return false;
}
void keyboardInterrupt() {}

}  // namespace keyboard
