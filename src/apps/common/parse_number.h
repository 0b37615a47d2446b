// Whole numbers from the programs' command lines and the page's address, as the user typed
// them: all of the text, in range, or nothing.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace apps {

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || at != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace apps
