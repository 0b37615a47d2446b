// The PNG encoding behind writePng: libpng's where there is libpng, stored deflate blocks where
// there is none (WebAssembly).
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform::headless {

// Writes the RGBA picture as a PNG to `file`; false when it failed (errno says why).
bool encodePng(std::FILE* file, int width, int height, const uint8_t* rgba);

}  // namespace platform::headless
