#include "apps/web/page_options.h"

#include "apps/common/parse_number.h"

namespace web {

using apps::parseNumber;

std::variant<PageOptions, std::string> parsePageOptions(std::string_view query) {
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    PageOptions options;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (name == "seed") {
            options.seed = parseNumber<uint64_t>(value);
            if (!options.seed) {
                return "seed=" + std::string(value) + ": not a whole number from 0 to 2^64-1";
            }
        } else if (name == "hashes") {
            if (value != "0" && value != "1") {
                return "hashes=" + std::string(value) + ": 1 (print each frame's hash) or 0";
            }
            options.hashes = value == "1";
        } else if (name == "adapter") {
            const auto code = parseNumber<int16_t>(value);
            if (!code) {
                return "adapter=" + std::string(value) +
                       ": not a whole number from -32768 to 32767";
            }
            options.adapter = *code;
        }
    }
    return options;
}

}  // namespace web
