// Build-time converter: reads 8x16 PSF console fonts through their Unicode tables and writes the
// code page 437 glyph table of the renderer as C++.
//
//   zirkovad-fontgen OUTPUT.cpp PRIMARY.psf[.gz] FALLBACK.psf[.gz]
//
// Each character comes from the primary font when it has it, else from the fallback. The block and
// shade characters are drawn here from their fixed patterns, so the low-resolution picture never
// depends on a font's idea of them.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp437_unicode.h"

namespace fontgen {
namespace {

using Glyph = std::array<uint8_t, 16>;

struct Font {
    std::string name;
    std::vector<Glyph> glyphs;
    std::map<char32_t, size_t> byCodePoint;
};

std::vector<uint8_t> readFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");  // also reads files that are not compressed
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<uint8_t> data;
    std::array<uint8_t, 65536> chunk{};
    int got = 0;
    while ((got = gzread(file, chunk.data(), chunk.size())) > 0) {
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }
    gzclose(file);
    if (got < 0) {
        throw std::runtime_error("cannot read " + path);
    }
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t{d[at + 3]} << 24;
}

void readGlyphs(Font& font, const std::vector<uint8_t>& d, size_t offset, size_t count) {
    if (offset + count * 16 > d.size()) {
        throw std::runtime_error(font.name + ": truncated glyph data");
    }
    for (size_t i = 0; i < count; i++) {
        Glyph g{};
        for (size_t row = 0; row < 16; row++) {
            g[row] = d[offset + i * 16 + row];
        }
        font.glyphs.push_back(g);
    }
}

// PSF1: 16-bit code points per glyph, FFFEh starts a sequence (skipped), FFFFh ends the glyph.
void readPsf1(Font& font, const std::vector<uint8_t>& d) {
    const uint8_t mode = d[2];
    if (d[3] != 16) {
        throw std::runtime_error(font.name + ": not an 8x16 font");
    }
    const size_t count = (mode & 0x01) ? 512 : 256;
    readGlyphs(font, d, 4, count);
    if ((mode & 0x02) == 0) {
        throw std::runtime_error(font.name + ": no Unicode table");
    }
    size_t at = 4 + count * 16;
    size_t glyph = 0;
    bool inSequence = false;
    while (at + 1 < d.size() && glyph < count) {
        const char32_t value = d[at] | d[at + 1] << 8;
        at += 2;
        if (value == 0xFFFF) {
            glyph++;
            inSequence = false;
        } else if (value == 0xFFFE) {
            inSequence = true;
        } else if (!inSequence) {
            font.byCodePoint.emplace(value, glyph);
        }
    }
}

// PSF2: UTF-8 per glyph, FEh starts a sequence (skipped), FFh ends the glyph.
void readPsf2(Font& font, const std::vector<uint8_t>& d) {
    if (d.size() < 32) {
        throw std::runtime_error(font.name + ": truncated header");
    }
    const uint32_t headerSize = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    const uint32_t charSize = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height != 16 || charSize != 16) {
        throw std::runtime_error(font.name + ": not an 8x16 font");
    }
    readGlyphs(font, d, headerSize, count);
    if ((flags & 1) == 0) {
        throw std::runtime_error(font.name + ": no Unicode table");
    }
    size_t at = headerSize + size_t{count} * charSize;
    size_t glyph = 0;
    bool inSequence = false;
    while (at < d.size() && glyph < count) {
        const uint8_t lead = d[at];
        if (lead == 0xFF) {
            glyph++;
            inSequence = false;
            at++;
            continue;
        }
        if (lead == 0xFE) {
            inSequence = true;
            at++;
            continue;
        }
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length && at + i < d.size(); i++) {
            value = value << 6 | (d[at + i] & 0x3F);
        }
        at += length;
        if (!inSequence) {
            font.byCodePoint.emplace(value, glyph);
        }
    }
}

Font loadFont(const std::string& path) {
    Font font{path, {}, {}};
    const std::vector<uint8_t> d = readFile(path);
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        readPsf1(font, d);
    } else if (d.size() >= 4 && le32(d, 0) == 0x864AB572u) {
        readPsf2(font, d);
    } else {
        throw std::runtime_error(path + ": not a PSF font");
    }
    return font;
}

// Drawn, not taken from a font: the shades and blocks as the VGA shows them.
std::optional<Glyph> drawnGlyph(int code) {
    Glyph g{};
    auto rows = [&g](uint8_t even, uint8_t odd) {
        for (size_t row = 0; row < 16; row++) {
            g[row] = row % 2 == 0 ? even : odd;
        }
    };
    switch (code) {
        case 0x00:
        case 0x20:
        case 0xFF:
            return g;  // blank
        case 0xB0:
            rows(0x11, 0x44);  // light shade
            return g;
        case 0xB1:
            rows(0x55, 0xAA);  // medium shade
            return g;
        case 0xB2:
            rows(0xDD, 0x77);  // dark shade
            return g;
        case 0xDB:
            rows(0xFF, 0xFF);  // full block
            return g;
        case 0xDC:
            for (size_t row = 8; row < 16; row++) {  // lower half block
                g[row] = 0xFF;
            }
            return g;
        case 0xDD:
            rows(0xF0, 0xF0);  // left half block
            return g;
        case 0xDE:
            rows(0x0F, 0x0F);  // right half block
            return g;
        case 0xDF:
            for (size_t row = 0; row < 8; row++) {  // upper half block
                g[row] = 0xFF;
            }
            return g;
        default:
            return std::nullopt;
    }
}

std::optional<Glyph> findGlyph(const std::vector<Font>& fonts, char32_t codePoint) {
    for (const Font& font : fonts) {
        const auto found = font.byCodePoint.find(codePoint);
        if (found != font.byCodePoint.end()) {
            return font.glyphs[found->second];
        }
    }
    return std::nullopt;
}

std::array<Glyph, 256> buildTable(const std::vector<Font>& fonts) {
    std::array<Glyph, 256> table{};
    std::string missing;
    for (int code = 0; code < 256; code++) {
        if (const auto drawn = drawnGlyph(code)) {
            table[code] = *drawn;
            continue;
        }
        const Cp437Char c = cp437ToUnicode[code];
        auto glyph = findGlyph(fonts, c.codePoint);
        if (!glyph && c.alternative != 0) {
            glyph = findGlyph(fonts, c.alternative);
        }
        if (!glyph) {
            char line[64];
            std::snprintf(line, sizeof line, " %02Xh (U+%04X)", code,
                          static_cast<unsigned>(c.codePoint));
            missing += line;
            continue;
        }
        table[code] = *glyph;
    }
    if (!missing.empty()) {
        throw std::runtime_error("no glyph in the fonts for" + missing);
    }
    return table;
}

void writeTable(const std::string& path, const std::array<Glyph, 256>& table) {
    std::ofstream out(path + ".tmp");
    out << "// Generated by zirkovad-fontgen from Debian's console fonts; do not edit.\n"
           "#include \"platform/renderer.h\"\n\n"
           "namespace platform {\n\n"
           "const std::array<std::array<uint8_t, 16>, 256> cp437Font = {{\n";
    for (int code = 0; code < 256; code++) {
        out << "    {{";
        for (size_t row = 0; row < 16; row++) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", table[code][row]);
            out << byte << (row < 15 ? ", " : "");
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, "  // %02Xh", code);
        out << "}}," << comment << "\n";
    }
    out << "}};\n\n}  // namespace platform\n";
    out.close();
    if (!out || std::rename((path + ".tmp").c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace
}  // namespace fontgen

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zirkovad-fontgen OUTPUT.cpp FONT.psf[.gz]...\n");
        return 64;
    }
    try {
        std::vector<fontgen::Font> fonts;
        for (int i = 2; i < argc; i++) {
            fonts.push_back(fontgen::loadFont(argv[i]));
        }
        fontgen::writeTable(argv[1], fontgen::buildTable(fonts));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zirkovad-fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
