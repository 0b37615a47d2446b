// The PNG encoder for builds without libpng (WebAssembly): the same pictures, their pixels kept
// in stored deflate blocks, so the files are larger but read back the same.
#include "platform/headless/png_encoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform::headless {

namespace {

using Bytes = std::vector<uint8_t>;

// The table is built on the first call and kept; entry n is what eight bit steps make of n, so the
// loop below can take a byte at a time. Passing an earlier result as `crc` carries the sum on over
// more data, as the inversion at the start undoes the one at the end.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; i++) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void putBig32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// `type` must have four characters. The length counts the data alone while the CRC covers type and
// data, hence `start` is taken after the length is written.
void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
Bytes storedZlib(const Bytes& raw) {
    Bytes out{0x78, 0x01};
    constexpr size_t maxBlock = 65535;
    size_t at = 0;
    // The body runs at least once, so empty input still gets its one final block. 70,000 bytes
    // make a block of 65,535 with flag 0, then one of 4,465 with flag 1.
    do {
        const size_t size = std::min(maxBlock, raw.size() - at);
        out.push_back(at + size == raw.size() ? 1 : 0);
        out.push_back(static_cast<uint8_t>(size));
        out.push_back(static_cast<uint8_t>(size >> 8));
        // The length is followed by its complement, both low byte first: 4,465 is 0x1171 and is
        // written 71 11 8E EE.
        out.push_back(static_cast<uint8_t>(~size));
        out.push_back(static_cast<uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + size);
        at += size;
    } while (at < raw.size());
    // The Adler-32 sum covers the raw bytes, not the block headers. Taking the remainder at each
    // step keeps both halves within 16 bits; the bytes 1, 2 give a = 4 and b = 6, stored as
    // 0x00060004.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

Bytes pngBytes(int width, int height, const uint8_t* rgba) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    putChunk(out, "IHDR", header);
    Bytes raw;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each row has one filter byte before its pixels: 320 by 200 makes 1,281 * 200 = 256,200
    // bytes. `rgba` must hold the rows from the top down with no padding between them.
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgba + y * rowBytes, rgba + (y + 1) * rowBytes);
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace

bool encodePng(std::FILE* file, int width, int height, const uint8_t* rgba) {
    const Bytes png = pngBytes(width, height, rgba);
    // The file is neither flushed nor closed here, so true means only that fwrite took every byte.
    return std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

}  // namespace platform::headless
