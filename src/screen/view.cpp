#include "pc/pc.h"
#include "pc/random.h"
#include "screen/play_screen.h"
#include "world/world.h"

namespace screen {

namespace {

constexpr int viewColumns = 38;
constexpr int viewLines = 71;
constexpr int screenRowBytes = 160;

}  // namespace

// World bytes and attribute bytes share their nibble order, so the view is a plain byte copy
// into every second byte of video memory; the 221 characters stay from the layout.
void drawView(int16_t byteColumn, int16_t row, int16_t attributeOffset, bool withStatic) {
    uint8_t* destination = pc::pc().videoMemory() + attributeOffset;
    if (!withStatic) {
        const uint8_t* source = world::worldBase() + row * world::worldRowBytes + byteColumn;
        for (int line = 0; line < viewLines; line++) {
            for (int i = 0; i < viewColumns; i++) {
                destination[2 * i] = source[i];
            }
            source += world::worldRowBytes;
            destination += screenRowBytes;
        }
        return;
    }
    // Static is low memory seen through the same window, wrapping within its 64 KiB.
    const uint8_t* noise = pc::pc().lowMemory();
    auto offset = static_cast<uint16_t>(pc::random(30000));
    for (int line = 0; line < viewLines; line++) {
        for (int i = 0; i < viewColumns; i++) {
            destination[2 * i] = noise[static_cast<uint16_t>(offset + i)];
        }
        offset = static_cast<uint16_t>(offset + world::worldRowBytes);
        destination += screenRowBytes;
    }
}

}  // namespace screen
