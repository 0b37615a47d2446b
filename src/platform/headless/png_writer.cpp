/*
 * Opens a file, has the picture encoded into it, and turns a failure at any step into a message
 * with the system's reason.
 */
#include "platform/headless/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/headless/png_encoder.h"

namespace platform::headless {

std::string writePng(const std::string& path, const ScreenImage& image) {
    return writePng(path, screenWidth, screenHeight, image.data());
}

std::string writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    const bool encoded = encodePng(file, width, height, rgba);
    // Saved because fclose may overwrite errno before the message is built.
    const int error = errno;
    // Closing writes out what is still buffered, so a full disk may show only here; errno is then
    // fclose's own.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        return "cannot write " + path + ": " + std::strerror(encoded ? errno : error);
    }
    return {};
}

}  // namespace platform::headless
