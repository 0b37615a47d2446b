// The join code that keeps strangers out of an open port, and the addresses a host tells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol.h"

namespace net {

inline constexpr uint16_t defaultPort = 4717;

// A fresh code from the system's random source (40 bits).
JoinCode makeJoinCode();
// As typed: letters in either case, a dash anywhere allowed; nullopt for anything else.
std::optional<JoinCode> parseJoinCode(std::string_view text);
std::string toString(const JoinCode& code);

struct HostAndPort {
    std::string host;
    uint16_t port = defaultPort;
};
// "HOST", "HOST:PORT", "[HOST]:PORT"; nullopt for an empty host or a bad port.
std::optional<HostAndPort> parseHostAndPort(std::string_view text);
// "PORT" from 1 to 65535.
std::optional<uint16_t> parsePort(std::string_view text);

// The machine's IPv4 addresses other than loopback, for the host to tell the other player.
std::vector<std::string> localAddresses();

}  // namespace net
