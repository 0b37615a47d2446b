// The desktop icon: Blue's tank pointing north, in the play palette, enlarged with sharp pixels.
//   zirkovad-icongen SIZE OUT.png
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/png_writer.h"
#include "platform/renderer.h"
#include "play/tank_images.h"
#include "screen/low_res.h"

namespace {

constexpr int blueTank = 1;
constexpr play::Direction north = 0;
constexpr uint8_t transparent = 16;

// The 7 x 7 picture scaled by the largest whole factor that fits, centred, on a clear square.
std::vector<uint8_t> drawIcon(int size) {
    const play::TankImage& tank = play::tankImages[blueTank][north];
    const int cells = static_cast<int>(tank.size());
    const int scale = size / cells;
    const int margin = (size - scale * cells) / 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < scale * cells; y++) {
        for (int x = 0; x < scale * cells; x++) {
            const uint8_t colour = tank[y / scale][x / scale];
            if (colour == transparent) {
                continue;
            }
            const screen::PaletteEntry& entry = screen::lowResPalette[colour];
            uint8_t* pixel = &rgba[(static_cast<size_t>(margin + y) * size + margin + x) * 4];
            pixel[0] = platform::eightBitIntensity(entry.red);
            pixel[1] = platform::eightBitIntensity(entry.green);
            pixel[2] = platform::eightBitIntensity(entry.blue);
            pixel[3] = 255;
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    const char* text = argc == 3 ? argv[1] : "";
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), size);
    if (argc != 3 || error != std::errc{} || *end != '\0' || size < 7 || size > 1024) {
        std::fprintf(stderr, "usage: zirkovad-icongen SIZE OUT.png (SIZE 7..1024)\n");
        return 64;
    }
    play::buildPlayTables();
    const std::vector<uint8_t> rgba = drawIcon(size);
    const std::string failure = platform::headless::writePng(argv[2], size, size, rgba.data());
    if (!failure.empty()) {
        std::fprintf(stderr, "zirkovad-icongen: %s\n", failure.c_str());
        return 73;
    }
    return 0;
}
