// The desktop icon: Blue's tank pointing north, in the play palette, enlarged with sharp pixels.
//   zirkovad-icongen SIZE OUT.png
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/png_writer.h"
#include "screen/tank_icon.h"

int main(int argc, char** argv) {
    int size = 0;
    const char* text = argc == 3 ? argv[1] : "";
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), size);
    if (argc != 3 || error != std::errc{} || *end != '\0' || size < 7 || size > 1024) {
        std::fprintf(stderr, "usage: zirkovad-icongen SIZE OUT.png (SIZE 7..1024)\n");
        return 64;
    }
    const std::vector<uint8_t> rgba = screen::drawTankIcon(size);
    const std::string failure = platform::headless::writePng(argv[2], size, size, rgba.data());
    if (!failure.empty()) {
        std::fprintf(stderr, "zirkovad-icongen: %s\n", failure.c_str());
        return 73;
    }
    return 0;
}
