// Network play as both programs' command lines ask for it: --host [PORT] or --join HOST[:PORT]
// CODE. Only in builds with network play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "apps/common/option_reader.h"

namespace apps {

struct NetworkChoice {
    enum class Role : uint8_t { none, host, join } role = Role::none;
    uint16_t port = 0;    // host: the port listened on
    std::string address;  // join: HOST[:PORT], checked
    std::string code;     // join: the host's code, checked
};

// Reads --host and --join from `given`; the message for a bad value or for both at once.
std::optional<std::string> readNetworkChoice(const GivenOptions& given, NetworkChoice& choice);

}  // namespace apps
