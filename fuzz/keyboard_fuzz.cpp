// The keyboard controller and both vector-9 handlers over arbitrary byte streams. The game's
// handler must keep every key-down entry 0 or 1, write nowhere but its table, and agree with the
// rules for make, break, FFh and F0h codes; the BIOS handler must keep its key buffer in bounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "keyboard/key_state.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "platform/headless/headless_backend.h"

namespace {

constexpr uint8_t opBatch = 0xF1;  // control bytes chosen from the input's own alphabet
constexpr size_t maxBatch = 200;   // below the controller's 256 bytes, so nothing is lost

// What the handler is meant to do with a batch delivered at once; false when the batch ends in
// an F0h whose released key never came (the handler then reads whatever port 60h still shows).
bool model(const std::vector<uint8_t>& batch, std::array<uint8_t, 128>& keys) {
    for (size_t i = 0; i < batch.size(); i++) {
        const uint8_t b = batch[i];
        if (b < 0x80) {
            keys[b] = 1;
        } else if (b == 0xFF) {
            keys.fill(0);
        } else if (b == 0xF0) {
            if (i + 1 == batch.size()) {
                return false;
            }
            keys[batch[++i] & 0x7F] = 0;
        } else {
            keys[b - 0x80] = 0;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One PC for the whole run (making one is far dearer than a run), put back as it was below.
    static platform::headless::HeadlessBackend backend;
    static pc::Pc pc(backend);
    pc::installPc(&pc);

    // The first byte says which handler takes the bytes; the game's handler may come and go.
    bool game = size > 0 && (data[0] & 1) != 0;
    if (game) {
        keyboard::installKeyboard();
    }
    std::array<uint8_t, 128> expected{};
    bool modelValid = game;
    std::vector<uint8_t> batch;

    const auto deliver = [&] {
        pc.deliverKeyboardInterrupts();
        if (game && modelValid) {
            modelValid = model(batch, expected);
        }
        batch.clear();
    };

    for (size_t i = 1; i < size; i++) {
        const uint8_t b = data[i];
        if (b == opBatch && i + 1 < size) {
            const uint8_t op = data[++i];
            if (op == 0) {
                deliver();
                game = !game;  // the match starts or ends: the table is cleared at its start
                if (game) {
                    keyboard::installKeyboard();
                    expected.fill(0);
                    modelValid = true;
                } else {
                    keyboard::removeKeyboard();
                }
                continue;
            }
            if (op == 1) {
                deliver();
                // The BIOS side: take a key out of the buffer the way the menu does.
                if (pc.biosKeyAvailable()) {
                    (void)pc.biosReadKey();
                }
                continue;
            }
        }
        pc.keyboardController().receive(b);
        batch.push_back(b);
        if (batch.size() >= maxBatch) {
            deliver();
        }
    }
    deliver();

    for (uint8_t entry : keyboard::keyDown) {
        if (entry > 1) {
            std::abort();
        }
    }
    if (game && modelValid && expected != keyboard::keyDown) {
        std::abort();
    }
    if (pc.keyboardController().hasPendingByte()) {
        std::abort();  // every byte reached a handler
    }
    int buffered = 0;
    while (pc.biosKeyAvailable() && buffered <= 16) {
        (void)pc.biosReadKey();
        buffered++;
    }
    if (buffered > 15) {
        std::abort();  // the BIOS ring holds 15 keys
    }
    keyboard::removeKeyboard();
    // A release the BIOS ignores ends any E0h prefix it may be holding; then nothing is left.
    pc.keyboardController().receive(0xB9);
    pc.deliverKeyboardInterrupts();
    pc.biosBufferClear();
    pc.shiftFlags() = 0;
    return 0;
}
