// PNG files of the rendered screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/renderer.h"

namespace platform::headless {

// Writes the 640 x 400 RGBA picture; returns an error message, or empty on success.
std::string writePng(const std::string& path, const ScreenImage& image);
// Any RGBA picture, `width` x `height` pixels of four bytes each, row by row.
std::string writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace platform::headless
