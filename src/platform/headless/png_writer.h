// PNG files of the rendered screen.
#pragma once

#include <string>

#include "platform/renderer.h"

namespace platform::headless {

// Writes the 640 x 400 RGBA picture; returns an error message, or empty on success.
std::string writePng(const std::string& path, const ScreenImage& image);

}  // namespace platform::headless
