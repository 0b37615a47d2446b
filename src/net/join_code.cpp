/*
 * Makes and reads join codes, splits typed addresses into host and port, and lists this machine's
 * IPv4 addresses. Text that does not parse gives nullopt, and a failed address listing gives an
 * empty list; only a missing random source throws.
 */
#include "net/join_code.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace net {

JoinCode makeJoinCode() {
    std::array<uint8_t, joinCodeLength> random{};
    size_t got = 0;
    while (got < random.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from `got` until the array is full.
        const ssize_t n = getrandom(random.data() + got, random.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("no random source for the join code");
        }
        got += static_cast<size_t>(n);
    }
    JoinCode code{};
    for (size_t i = 0; i < code.size(); i++) {
        // A byte's 256 values fall evenly on the 32 letters, so no letter is likelier than
        // another.
        code[i] = joinCodeAlphabet[random[i] % joinCodeAlphabet.size()];  // 32 divides 256
    }
    return code;
}

std::optional<JoinCode> parseJoinCode(std::string_view text) {
    JoinCode code{};
    size_t n = 0;
    for (char c : text) {
        if (c == '-') {
            continue;
        }
        // Tested before the write, so an overlong text is refused instead of running past the
        // array.
        if (n == code.size()) {
            return std::nullopt;
        }
        // The cast matters because toupper is undefined for negative char values.
        code[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (n != code.size() || !validJoinCode(code)) {
        return std::nullopt;
    }
    return code;
}

std::string toString(const JoinCode& code) {
    return std::string(code.begin(), code.end());
}

std::optional<uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit, so "47x" is caught by the `end`
    // test. Parsing into a wider type lets 70000 fail the range test rather than wrap to 4464.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 1 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<HostAndPort> parseHostAndPort(std::string_view text) {
    HostAndPort result;
    std::string_view host = text;
    std::optional<std::string_view> port;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        // For "[::1]:4717", `close` is 4, the host is "::1" and the rest is ":4717".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // More than one colon means no port can be told apart, so "::1" is taken whole and keeps
        // the default port.
        if (text.find(':') != colon) {
            host = text;  // a bare IPv6 address
        } else {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
        }
    }
    if (host.empty()) {
        return std::nullopt;
    }
    // A colon with nothing after it, as in "host:", leaves an empty port here, which parsePort
    // refuses.
    if (port) {
        const std::optional<uint16_t> number = parsePort(*port);
        if (!number) {
            return std::nullopt;
        }
        result.port = *number;
    }
    result.host = std::string(host);
    return result;
}

std::vector<std::string> localAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // The address is in network byte order; after ntohl the top byte is the first number, 127
        // for loopback.
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    freeifaddrs(list);
    return addresses;
}

}  // namespace net
