#include "keyboard/key_state.h"

#include "pc/pc.h"

namespace keyboard {

KeyDownTable keyDown{};
const KeyAssignment keyAssignment{{0, 29, 28}, {0, 17, 72}, {0, 45, 80}, {0, 32, 77}, {0, 30, 75}};

namespace {

constexpr uint8_t keyboardVector = 9;
constexpr uint16_t dataPort = 0x60;
constexpr uint16_t controlPort = 0x61;
constexpr uint16_t interruptController = 0x20;

bool handlerInstalled = false;
pc::InterruptHandler savedKeyboardVector = nullptr;

// Pulses bit 7 of port 61h so the keyboard may send its next byte.
void acknowledge() {
    pc::Pc& pc = pc::pc();
    uint8_t control = pc.in(controlPort);
    pc.out(controlPort, static_cast<uint8_t>(control | 0x80));
    control = pc.in(controlPort);
    pc.out(controlPort, static_cast<uint8_t>(control & 0x7F));
}

}  // namespace

void installKeyboard() {
    pc::Pc& pc = pc::pc();
    savedKeyboardVector = pc.getInterruptVector(keyboardVector);
    pc.setInterruptVector(keyboardVector, &keyboardInterrupt);
    handlerInstalled = true;
    // A key already held reads as released until its next make code (auto-repeat sends one).
    keyDown.fill(0);
}

void removeKeyboard() {
    if (!handlerInstalled) {
        return;
    }
    pc::pc().setInterruptVector(keyboardVector, savedKeyboardVector);
    handlerInstalled = false;
}

bool keyboardInstalled() {
    return handlerInstalled;
}

// Only the low seven bits of a byte ever index the table. An E0h prefix falls into the release
// case (code 60h, nothing uses it), so the byte after it counts as the main-block key: right Ctrl
// fires for Blue and the separate cursor keys steer Green.
void keyboardInterrupt() {
    pc::Pc& pc = pc::pc();
    const uint8_t b = pc.in(dataPort);
    acknowledge();
    if (b < 0x80) {
        keyDown[b] = 1;
    } else if (b == 0xFF) {
        keyDown.fill(0);
    } else if (b == 0xF0) {
        const uint8_t released = pc.in(dataPort);
        acknowledge();
        keyDown[released & 0x7F] = 0;
    } else {
        keyDown[b - 0x80] = 0;
    }
    pc.out(interruptController, 0x20);
}

}  // namespace keyboard
