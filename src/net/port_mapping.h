// Asking the home router to forward the host's UDP port from the internet: NAT-PMP first (one
// datagram to the gateway, answered in milliseconds), then UPnP IGD (a multicast search and
// HTTP). The mapping lives as long as its object: renewed before its lease runs out, removed at
// the end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace net {

struct PortMappingOutcome {
    enum class State : uint8_t { searching, mapped, none };
    State state = State::searching;
    std::string method;  // "NAT-PMP" or "UPnP"
    std::string publicAddress;
    uint16_t publicPort = 0;
    // Why there is no mapping; or, for one that was made, why the internet still cannot reach it.
    std::string problem;
};

class PortMapping {
  public:
    struct Settings {
        uint32_t leaseSeconds = 1800;  // what is asked for; renewed at half of what was granted
        uint32_t natPmpMilliseconds = 1000;
        uint32_t upnpSearchMilliseconds = 1000;
    };

    // Starts asking at once on a thread of its own, so that nothing waits for the router.
    // `settled` is called on that thread, once, when the outcome is known.
    PortMapping(uint16_t port, std::function<void(const PortMappingOutcome&)> settled);
    PortMapping(uint16_t port, std::function<void(const PortMappingOutcome&)> settled,
                Settings settings);
    // Removes the mapping (a moment's wait for the router).
    ~PortMapping();
    PortMapping(const PortMapping&) = delete;
    PortMapping& operator=(const PortMapping&) = delete;

    PortMappingOutcome outcome() const;
    // How often the lease was renewed so far.
    unsigned renewals() const;

  private:
    struct Worker;
    std::shared_ptr<Worker> worker_;  // with the thread, which may outlive this
};

// What the host tells on the terminal once the outcome is known: the join line for the internet,
// or one line that says why there is none and what to do.
std::vector<std::string> portMappingLines(const PortMappingOutcome& outcome, uint16_t port,
                                          const JoinCode& code);

// The same line for a host that was told not to ask the router.
std::string portMappingOffLine(uint16_t port);

// A fatal signal's last act: removes the mapping with requests made ready beforehand, using only
// async-signal-safe calls. Does nothing when there is no mapping.
void removePortMappingInSignalHandler();

}  // namespace net
