/*
 * Asks the router to forward a UDP port and takes the mapping back at the end. A Worker on its own
 * thread tries NAT-PMP, then UPnP, publishes the outcome, renews a mapping that expires and
 * removes it once told to stop. PortMapping starts that thread and stops it; the two share the
 * Worker, so a thread left behind still has its data. A ready-made removal request sits in
 * signalRemoval for a fatal signal, when the thread cannot do it. The last functions put the
 * outcome into lines for the player.
 */
#include "net/port_mapping.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "net/connection.h"
#include "net/join_code.h"

namespace net {

namespace {

constexpr const char* description = "ZIRKOVAD";
constexpr uint32_t removalMilliseconds = 500;
// Error codes that upnp() answers with another request: 725 with a lease of 0, 718 with a port of
// the router's choice.
constexpr int upnpOnlyPermanentLeases = 725;
constexpr int upnpConflict = 718;

// Addresses that the internet cannot reach: a router that has one on its outer side stands
// behind another router (a provider's "carrier-grade" NAT, say).
bool onTheInternet(const std::string& address) {
    in_addr in{};
    if (inet_pton(AF_INET, address.c_str(), &in) != 1) {
        return false;
    }
    const uint32_t a = ntohl(in.s_addr);
    const auto within = [a](uint32_t net, int bits) {
        // Compares the leading bits only: 0xC0A80105 shifted right by 16 is 0xC0A8, the same as
        // the net's. `bits` must be at least 1, as a shift by 32 is undefined.
        return (a >> (32 - bits)) == (net >> (32 - bits));
    };
    return !(within(0x00000000, 8) || within(0x0A000000, 8) || within(0x64400000, 10) ||
             within(0x7F000000, 8) || within(0xA9FE0000, 16) || within(0xAC100000, 12) ||
             within(0xC0A80000, 16) || a >= 0xE0000000);
}

// Requests made ready for a fatal signal's handler, published with `ready`.
struct SignalRemoval {
    // Lowered before the fields change and raised after, and the handler looks at it first, so it
    // does not read a request half written.
    std::atomic<bool> ready{false};
    int natPmpSocket = -1;  // connected to the gateway
    unsigned char natPmpRequest[12] = {};
    bool upnp = false;
    sockaddr_in upnpRouter{};
    char upnpRequest[2048] = {};
    size_t upnpLength = 0;
};
// One for the whole process, since a signal handler is handed no object; it holds the request
// prepared last.
SignalRemoval signalRemoval;

// The initializer gives six of the twelve bytes and the language makes the rest zero, which are
// the public port and the lifetime. Port 40000 is 0x9C40 and goes in as 9C 40, high byte first.
// The socket still belongs to the Worker, so remove() lowers `ready` before closing it.
void prepareNatPmpRemoval(int socket, uint16_t port) {
    signalRemoval.ready.store(false);
    // Version 0, UDP; the private port; public port and lifetime 0 remove it.
    const unsigned char request[12] = {
        0, 1, 0, 0, static_cast<unsigned char>(port >> 8), static_cast<unsigned char>(port & 0xFF)};
    std::memcpy(signalRemoval.natPmpRequest, request, sizeof request);
    signalRemoval.natPmpSocket = socket;
    signalRemoval.upnp = false;
    signalRemoval.ready.store(true);
}

// The SOAP request miniupnpc would send, written out here because the handler may not allocate.
void prepareUpnpRemoval(const std::string& controlUrl, const std::string& serviceType,
                        uint16_t externalPort) {
    // Stays lowered on every early return below, so the handler then finds nothing to send.
    signalRemoval.ready.store(false);
    char host[64] = {};
    unsigned port = 80;
    char path[512] = {};
    // A URL without a port stops the first pattern at the colon, with fewer than three fields, and
    // the second reads it with the port left at 80. The widths leave room for the closing zero in
    // both buffers.
    if (std::sscanf(controlUrl.c_str(), "http://%63[0-9.]:%u%511s", host, &port, path) != 3 &&
        std::sscanf(controlUrl.c_str(), "http://%63[0-9.]%511s", host, path) != 2) {
        return;  // a named host needs a lookup: left to the lease
    }
    sockaddr_in router{};
    router.sin_family = AF_INET;
    router.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host, &router.sin_addr) != 1) {
        return;
    }
    char body[1024];
    const int bodyLength =
        std::snprintf(body, sizeof body,
                      "<?xml version=\"1.0\"?>\r\n<s:Envelope "
                      "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                      "<u:DeletePortMapping xmlns:u=\"%s\"><NewRemoteHost></NewRemoteHost>"
                      "<NewExternalPort>%u</NewExternalPort><NewProtocol>UDP</NewProtocol>"
                      "</u:DeletePortMapping></s:Body></s:Envelope>\r\n",
                      serviceType.c_str(), externalPort);
    // snprintf returns the length the whole text needs, so a result as large as the buffer means
    // it was cut. The body is written before the head because Content-Length needs its size.
    if (bodyLength <= 0 || static_cast<size_t>(bodyLength) >= sizeof body) {
        return;
    }
    const int length = std::snprintf(
        signalRemoval.upnpRequest, sizeof signalRemoval.upnpRequest,
        "POST %s HTTP/1.1\r\nHost: %s:%u\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
        "SOAPAction: \"%s#DeletePortMapping\"\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
        "%s",
        path, host, port, serviceType.c_str(), bodyLength, body);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof signalRemoval.upnpRequest) {
        return;
    }
    signalRemoval.upnpLength = static_cast<size_t>(length);
    signalRemoval.upnpRouter = router;
    // The handler tests the socket first, so it must be -1 for the UPnP request to be sent.
    signalRemoval.natPmpSocket = -1;
    signalRemoval.upnp = true;
    signalRemoval.ready.store(true);
}

// Waits for libnatpmp's answer, which resends by itself, until `deadline`.
int awaitNatPmp(natpmp_t& natpmp, natpmpresp_t& response, uint64_t deadline) {
    // Sleeps until the socket is readable, the library wants to resend or the deadline passes,
    // whichever is first, then lets the library read or resend. Past the deadline it returns
    // NATPMP_TRYAGAIN, which is negative, so callers see a failure.
    while (true) {
        const uint64_t now = steadyMilliseconds();
        if (now >= deadline) {
            return NATPMP_TRYAGAIN;
        }
        timeval timeout{};
        getnatpmprequesttimeout(&natpmp, &timeout);
        const uint64_t left = deadline - now;
        // An overdue resend can give a negative time, which counts as 0. With 3000 ms left and
        // 1250 to the resend, the wait is 1250: 1 s and 250000 us.
        const uint64_t wait =
            std::min<uint64_t>(left, static_cast<uint64_t>(std::max<long>(
                                         0, timeout.tv_sec * 1000 + timeout.tv_usec / 1000)));
        timeout = {static_cast<time_t>(wait / 1000), static_cast<suseconds_t>(wait % 1000 * 1000)};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(natpmp.s, &readable);
        select(natpmp.s + 1, &readable, nullptr, nullptr, &timeout);
        const int result = readnatpmpresponseorretry(&natpmp, &response);
        if (result != NATPMP_TRYAGAIN) {
            return result;
        }
    }
}

}  // namespace

// Shared by PortMapping and the thread. `mutex` guards stopping, outcome and renewals; port,
// settings and settled are set before the thread starts, and the router's data below belongs to
// the thread alone.
struct PortMapping::Worker {
    uint16_t port;
    Settings settings;
    std::function<void(const PortMappingOutcome&)> settled;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    PortMappingOutcome outcome;
    unsigned renewals = 0;
    std::thread thread;

    // What was made, to renew and remove it.
    std::optional<natpmp_t> natpmp;
    // Filled by UPNP_GetValidIGD; upnpMapped means they are still to be freed, after the mapping
    // is deleted.
    UPNPUrls urls{};
    IGDdatas igd{};
    bool upnpMapped = false;
    std::string lanAddress;
    // Seconds as text, as miniupnpc takes them; "0" means a lease that does not run out.
    std::string lease;

    bool stopRequested() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void run() {
        std::string problem = "no router answered NAT-PMP or UPnP";
        std::optional<PortMappingOutcome> made = natPmp(problem);
        if (!made && !stopRequested()) {
            made = upnp(problem);
        }
        PortMappingOutcome result;
        if (made) {
            result = *made;
            if (result.publicAddress.empty()) {
                result.problem = "the router did not tell its address on the internet";
            } else if (!onTheInternet(result.publicAddress)) {
                result.problem = "the router's own address " + result.publicAddress +
                                 " is not on the internet (another router stands in front)";
            }
        } else {
            result.state = PortMappingOutcome::State::none;
            result.problem = problem;
        }
        {
            std::lock_guard lock(mutex);
            outcome = result;
        }
        // Called without the lock, so the callback may ask for outcome(). It runs on the worker's
        // thread and must not destroy the PortMapping, whose destructor would join that same
        // thread.
        if (settled && !stopRequested()) {
            settled(result);
        }
        // A mapping with a problem in its address is kept and renewed too, as the router did make
        // it.
        if (made) {
            keepUntilStopped(made->state == PortMappingOutcome::State::mapped);
        }
        remove();
    }

    // Asks for the public address, then the mapping; false leaves the next method to try.
    std::optional<PortMappingOutcome> natPmp(std::string& problem) {
        // Stored in `natpmp` only once set up, so that a value there means a socket to close, and
        // later that NAT-PMP made the mapping.
        natpmp_t client{};
        if (initnatpmp(&client, 0, 0) < 0) {
            problem = "no router to ask: this machine has no default route";
            return std::nullopt;
        }
        natpmp = client;
        natpmpresp_t response{};
        const uint64_t deadline = steadyMilliseconds() + settings.natPmpMilliseconds;
        if (sendpublicaddressrequest(&*natpmp) < 0 ||
            awaitNatPmp(*natpmp, response, deadline) < 0 ||
            response.type != NATPMP_RESPTYPE_PUBLICADDRESS) {
            closeNatPmp();
            return std::nullopt;
        }
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &response.pnu.publicaddress.addr, address, sizeof address);
        PortMappingOutcome made;
        made.state = PortMappingOutcome::State::mapped;
        made.method = "NAT-PMP";
        made.publicAddress = address;
        uint32_t granted = 0;
        if (!mapNatPmp(made.publicPort, granted)) {
            closeNatPmp();
            problem = "the router refused it by NAT-PMP";
            return std::nullopt;
        }
        prepareNatPmpRemoval(natpmp->s, port);
        // What the router granted, which may differ from what was asked: the renewals are timed by
        // it.
        lease = std::to_string(granted);
        return made;
    }

    // Serves the first request and the renewals alike. It asks for the same port outside as
    // inside, but the router may give another, so the mapped port is handed back.
    bool mapNatPmp(uint16_t& publicPort, uint32_t& granted) {
        natpmpresp_t response{};
        if (sendnewportmappingrequest(&*natpmp, NATPMP_PROTOCOL_UDP, port, port,
                                      settings.leaseSeconds) < 0 ||
            awaitNatPmp(*natpmp, response, steadyMilliseconds() + settings.natPmpMilliseconds) <
                0 ||
            response.type != NATPMP_RESPTYPE_UDPPORTMAPPING) {
            return false;
        }
        publicPort = response.pnu.newportmapping.mappedpublicport;
        granted = response.pnu.newportmapping.lifetime;
        return true;
    }

    void closeNatPmp() {
        if (natpmp) {
            closenatpmp(&*natpmp);
            natpmp.reset();
        }
    }

    std::optional<PortMappingOutcome> upnp(std::string& problem) {
        int error = 0;
        // One search: routers of later versions answer for the first too, and each type
        // searched for would take as long again.
        UPNPDev* devices = upnpDiscoverDevice("urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                              static_cast<int>(settings.upnpSearchMilliseconds),
                                              nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
        if (devices == nullptr) {
            return std::nullopt;
        }
        char lan[64] = {};
        const int found = UPNP_GetValidIGD(devices, &urls, &igd, lan, sizeof lan);
        freeUPNPDevlist(devices);
        if (found != 1) {
            if (found != 0) {
                FreeUPNPUrls(&urls);
            }
            problem = found == 2 ? "the router says by UPnP that it is not connected"
                                 : "the UPnP devices that answered are no router";
            return std::nullopt;
        }
        lanAddress = lan;
        PortMappingOutcome made;
        made.state = PortMappingOutcome::State::mapped;
        made.method = "UPnP";
        char external[40] = {};
        // A router that does not tell its address is still asked for the mapping; run() turns the
        // empty address into a problem.
        if (UPNP_GetExternalIPAddress(urls.controlURL, igd.first.servicetype, external) != 0) {
            external[0] = '\0';
        }
        made.publicAddress = external;
        lease = std::to_string(settings.leaseSeconds);
        const std::string portText = std::to_string(port);
        int result = addUpnp(portText);
        // The 0 also holds for the conflict request below, and keepUntilStopped() then renews
        // nothing.
        if (result == upnpOnlyPermanentLeases) {
            lease = "0";
            result = addUpnp(portText);
        }
        made.publicPort = port;
        if (result == upnpConflict) {
            // Another machine has this port: whatever the router gives.
            char reserved[6] = {};
            result = UPNP_AddAnyPortMapping(urls.controlURL, igd.first.servicetype,
                                            portText.c_str(), portText.c_str(), lan, description,
                                            "UDP", nullptr, lease.c_str(), reserved);
            made.publicPort = static_cast<uint16_t>(std::atoi(reserved));
        }
        if (result != 0 || made.publicPort == 0) {
            FreeUPNPUrls(&urls);
            problem = "the router refused it by UPnP: " + std::string(strupnperror(result));
            return std::nullopt;
        }
        upnpMapped = true;
        // The port the router gave, not ours: if 40000 was taken and it answered 40001, renewal
        // and removal have to name 40001.
        externalPort = std::to_string(made.publicPort);
        prepareUpnpRemoval(urls.controlURL, igd.first.servicetype, made.publicPort);
        return made;
    }
    std::string externalPort;

    int addUpnp(const std::string& portText) {
        return UPNP_AddPortMapping(urls.controlURL, igd.first.servicetype, portText.c_str(),
                                   portText.c_str(), lanAddress.c_str(), description, "UDP",
                                   nullptr, lease.c_str());
    }

    // Renews at half the lease until asked to stop.
    void keepUntilStopped(bool renew) {
        const uint32_t seconds = static_cast<uint32_t>(std::strtoul(lease.c_str(), nullptr, 10));
        const bool expires = renew && seconds > 0;
        // Half the lease in milliseconds, at least a second: 3600 s gives 1800000 ms, 1 s gives
        // 1000 and not 500.
        const auto interval = std::chrono::milliseconds(std::max<uint64_t>(1000, seconds * 500ull));
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!expires) {
                wake.wait(lock, [this] { return stopping; });
                break;
            }
            if (wake.wait_for(lock, interval, [this] { return stopping; })) {
                break;
            }
            // The router may take long to answer, and the destructor and outcome() need the lock
            // meanwhile. A failed renewal is not counted and is tried again after the next
            // interval.
            lock.unlock();
            bool renewed = false;
            if (natpmp) {
                uint16_t publicPort = 0;
                uint32_t granted = 0;
                renewed = mapNatPmp(publicPort, granted);
            } else if (upnpMapped) {
                renewed = UPNP_AddPortMapping(urls.controlURL, igd.first.servicetype,
                                              externalPort.c_str(), std::to_string(port).c_str(),
                                              lanAddress.c_str(), description, "UDP", nullptr,
                                              lease.c_str()) == 0;
            }
            lock.lock();
            renewals += renewed ? 1 : 0;
        }
    }

    void remove() {
        // First, before the socket closes or the mapping goes, so that a handler called from here
        // on uses neither.
        signalRemoval.ready.store(false);
        if (natpmp) {
            natpmpresp_t response{};
            if (sendnewportmappingrequest(&*natpmp, NATPMP_PROTOCOL_UDP, port, 0, 0) >= 0) {
                awaitNatPmp(*natpmp, response, steadyMilliseconds() + removalMilliseconds);
            }
            closeNatPmp();
        }
        if (upnpMapped) {
            UPNP_DeletePortMapping(urls.controlURL, igd.first.servicetype, externalPort.c_str(),
                                   "UDP", nullptr);
            FreeUPNPUrls(&urls);
            upnpMapped = false;
        }
    }
};

PortMapping::PortMapping(uint16_t port, std::function<void(const PortMappingOutcome&)> settled)
    : PortMapping(port, std::move(settled), Settings{}) {}

PortMapping::PortMapping(uint16_t port, std::function<void(const PortMappingOutcome&)> settled,
                         Settings settings)
    : worker_(std::make_shared<Worker>()) {
    worker_->port = port;
    worker_->settings = settings;
    worker_->settled = std::move(settled);
    // The lambda's copy of the pointer keeps the Worker alive after a detach. Started last, since
    // the thread reads the fields set above without the lock.
    worker_->thread = std::thread([worker = worker_] { worker->run(); });
}

PortMapping::~PortMapping() {
    bool searching = false;
    {
        // The state is read under the same lock that sets stopping. Once an outcome is in, the
        // thread sees stopping in keepUntilStopped() or before it and ends after remove(), so it
        // can be joined.
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        searching = worker_->outcome.state == PortMappingOutcome::State::searching;
    }
    worker_->wake.notify_all();
    // A search still under way would hold up the end by up to its timeout: it goes on alone and
    // removes what it may still make, or the lease ends it.
    if (searching) {
        worker_->thread.detach();
    } else {
        worker_->thread.join();
    }
}

PortMappingOutcome PortMapping::outcome() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->outcome;
}

unsigned PortMapping::renewals() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->renewals;
}

namespace {

std::string byHand(const std::string& what) {
    return "to play over the internet, forward " + what +
           " to this machine on the router by hand, or play online from the page";
}

}  // namespace

// Nothing while the search runs, one line with advice when there is no mapping or no usable
// address, else the command to join. That names the public port, which may differ from `port`.
std::vector<std::string> portMappingLines(const PortMappingOutcome& outcome, uint16_t port,
                                          const JoinCode& code) {
    const std::string what = "UDP port " + std::to_string(port);
    const std::string todo = byHand(what);
    if (outcome.state == PortMappingOutcome::State::searching) {
        return {};
    }
    if (outcome.state == PortMappingOutcome::State::none) {
        return {"no port mapping (" + outcome.problem + "): " + todo};
    }
    if (!outcome.problem.empty()) {
        return {"the router forwards " + what + " (" + outcome.method + "), but " +
                outcome.problem + ": " + todo};
    }
    return {"From the internet (the router forwards " + what + " by " + outcome.method +
                ") they start:",
            "  zirkovad --join " + outcome.publicAddress + ":" +
                std::to_string(outcome.publicPort) + " " + toString(code)};
}

std::string portMappingOffLine(uint16_t port) {
    return "no port mapping (not asked for, --no-port-mapping): " +
           byHand("UDP port " + std::to_string(port));
}

// Works on prepared data with system calls alone, without heap or lock, as the signal may have
// come in the middle of either.
void removePortMappingInSignalHandler() {
    if (!signalRemoval.ready.load()) {
        return;
    }
    signalRemoval.ready.store(false);
    if (signalRemoval.natPmpSocket >= 0) {
        (void)send(signalRemoval.natPmpSocket, signalRemoval.natPmpRequest,
                   sizeof signalRemoval.natPmpRequest, MSG_NOSIGNAL);
        return;
    }
    if (!signalRemoval.upnp) {
        return;
    }
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        return;
    }
    // Bounded: connect and send give up after a second.
    timeval limit{1, 0};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(s, reinterpret_cast<const sockaddr*>(&signalRemoval.upnpRouter),
                sizeof signalRemoval.upnpRouter) == 0) {
        const char* data = signalRemoval.upnpRequest;
        size_t left = signalRemoval.upnpLength;
        while (left > 0) {
            // May take only part of the request, so the loop goes on with the rest. MSG_NOSIGNAL
            // turns a closed connection into an error instead of a SIGPIPE.
            const ssize_t sent = send(s, data, left, MSG_NOSIGNAL);
            if (sent <= 0) {
                break;
            }
            data += sent;
            left -= static_cast<size_t>(sent);
        }
        // The router acts once it has read the request; its answer says it has.
        char answer[64];
        (void)recv(s, answer, sizeof answer, 0);
    }
    close(s);
}

}  // namespace net
