// Text from a script, the command line or the page's address, made safe to show in an error line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most bytes of `text` that an error line shows.
inline constexpr size_t quotedTextLimit = 40;

// `text` in double quotes, cut after quotedTextLimit bytes (then "..." follows the quotes), with
// every byte that is not printable ASCII, and the quote and backslash, written as an escape
// (\xNN, \", \\): a bad line cannot flood standard error or reach the terminal as escape codes.
std::string quoted(std::string_view text);

}  // namespace platform
