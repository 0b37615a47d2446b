/*
 * Quotes and escapes text byte by byte; the limit counts bytes read, not written, so 40 control
 * bytes give 160 characters between the quotes.
 */
#include "platform/quoted_text.h"

namespace platform {

std::string quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const bool cut = text.size() > quotedTextLimit;
    std::string out = "\"";
    for (const char c : text.substr(0, quotedTextLimit)) {
        // Unsigned, since a negative char would index `hex` out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    out += '"';
    if (cut) {
        out += "...";
    }
    return out;
}

}  // namespace platform
