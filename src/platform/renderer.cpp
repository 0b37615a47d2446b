// Least body until the real renderer lands.
#include "platform/renderer.h"

namespace platform {

const std::array<std::array<uint8_t, 16>, 256> cp437Font{};

bool blinkVisibleAt(uint64_t micros) {
    return (micros / 266'667) % 2 == 0;
}

void renderScreen(const VideoCard&, bool, ScreenImage& image) {
    image.fill(0);
}

}  // namespace platform
