// Network play as both programs' command lines ask for it: --host [PORT] or --join HOST[:PORT]
// CODE, and --no-port-mapping for the host. Only in builds with network play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "apps/common/option_reader.h"

namespace apps {

struct NetworkChoice {
    enum class Role : uint8_t { none, host, join } role = Role::none;
    uint16_t port = 0;        // host: the port listened on
    std::string address;      // join: HOST[:PORT], checked
    std::string code;         // join: the host's code, checked
    bool portMapping = true;  // host: ask the router to forward the port
};

// The same for both programs: a packager or player who forwards the port by hand, or whose
// router must not be asked.
inline constexpr OptionRule noPortMappingOption{
    "--no-port-mapping", "",
    "with --host: ask the router for no port mapping (NAT-PMP, UPnP); forward the UDP port by "
    "hand, or play online from the page"};

// Reads --host, --join and --no-port-mapping from `given`; the message for a bad value, for
// --host and --join at once, or for --no-port-mapping without --host.
std::optional<std::string> readNetworkChoice(const GivenOptions& given, NetworkChoice& choice);

}  // namespace apps
