#include "platform/headless/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform::headless {

namespace {

void ignoreWarning(png_structp, png_const_charp) {}

// libpng's own error path: it longjmps back here. Only plain locals live in this frame, so the
// jump skips no destructor.
bool encode(std::FILE* file, int width, int height, const uint8_t* rgba) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &ignoreWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string writePng(const std::string& path, const ScreenImage& image) {
    return writePng(path, screenWidth, screenHeight, image.data());
}

std::string writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    const bool encoded = encode(file, width, height, rgba);
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        return "cannot write " + path + ": " + std::strerror(encoded ? errno : error);
    }
    return {};
}

}  // namespace platform::headless
