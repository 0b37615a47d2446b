/*
 * Connects a run to its peer and sums up the traffic afterwards. A joiner goes straight to the
 * address it was given; a host opens its port, writes on `err` what the other side needs, and then
 * services the connection until someone joins or the time is up. The router's answer is picked up
 * inside that same waiting loop, so a slow router does not hold up a player who can already
 * connect.
 */
#include "apps/runner/network_run.h"

#include <sys/resource.h>

#include <cstdio>

#include "net/join_code.h"
#include "net/rollback.h"

namespace runner {

namespace {

// Once the router's answer is known; true when it was told.
bool tellMapping(const net::PortMapping& mapping, uint16_t port, const net::JoinCode& code,
                 std::ostream& err) {
    const net::PortMappingOutcome outcome = mapping.outcome();
    // Nothing is written while the search goes on; false tells the caller to ask again.
    if (outcome.state == net::PortMappingOutcome::State::searching) {
        return false;
    }
    if (outcome.state == net::PortMappingOutcome::State::mapped) {
        err << "mapping=" << outcome.method << " " << outcome.publicAddress << ":"
            << outcome.publicPort << "\n";
    } else {
        err << "mapping=none\n";
    }
    for (const std::string& line : net::portMappingLines(outcome, port, code)) {
        err << "zirkovad-headless: " << line << "\n";
    }
    err.flush();
    return true;
}

}  // namespace

std::variant<std::unique_ptr<net::Connection>, std::string> connectForRun(
    const NetworkOptions& options, uint64_t seed, std::ostream& err,
    std::unique_ptr<net::PortMapping>& mapping) {
    if (options.role == NetworkOptions::Role::join) {
        // Both texts must have passed these parsers before, because the results are dereferenced
        // without a test.
        return net::Connection::join(*net::parseHostAndPort(options.address),
                                     *net::parseJoinCode(options.code));
    }
    const net::JoinCode code = net::makeJoinCode();
    auto hosted = net::Connection::host(options.port, code, seed);
    if (std::holds_alternative<std::string>(hosted)) {
        return hosted;
    }
    // Refers to the object the pointer owns, not to the variant, so it stays good while `hosted`
    // keeps it.
    net::Connection& connection = *std::get<std::unique_ptr<net::Connection>>(hosted);
    for (const std::string& address : net::localAddresses()) {
        err << "address=" << address << "\n";
    }
    err << "port=" << connection.port() << "\n"
        << "code=" << net::toString(code) << "\n";
    // Flushed before the wait, so that a process reading `err` gets the port and code while it can
    // still use them.
    err.flush();
    // Starts true when no mapping is wanted. That also keeps the loop below from calling
    // tellMapping with `mapping` null.
    bool told = !options.portMapping;
    if (told) {
        err << "mapping=off\n"
            << "zirkovad-headless: " << net::portMappingOffLine(connection.port()) << "\n";
        err.flush();
    } else {
        mapping = std::make_unique<net::PortMapping>(connection.port(), nullptr);
    }
    net::ListeningClock clock;
    const uint64_t deadline = clock.look() + hostWaitMilliseconds;
    while (!connection.connected() && clock.look() < deadline) {
        // The argument is 20 while the router's answer is awaited and 100 once it was told. If the
        // other player joins first, the loop ends and no mapping line is written.
        connection.service(told ? 100 : 20);
        told = told || tellMapping(*mapping, connection.port(), code, err);
    }
    // Tests the connection, not the clock, so a player who got in during the last pass still
    // counts.
    if (!connection.connected()) {
        return "nobody joined within " + std::to_string(hostWaitMilliseconds / 1000) + " s";
    }
    return hosted;
}

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds plus microseconds: 2 and 500000 make 2.5.
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

std::string networkFigures(const net::NetGame& game, double seconds) {
    const net::LinkStats link = game.connection().stats();
    const net::RollbackStats& rollback = game.rollback().stats();
    const net::NetGame::Traffic& traffic = game.matchTraffic();
    // Without any match time the divisor is 1, which avoids a division by zero. Otherwise 60000
    // bytes in 30000 ms come out as 2000 B/s.
    const double matchSeconds = traffic.milliseconds > 0 ? traffic.milliseconds / 1000.0 : 1;
    // uint64_t need not be unsigned long long, which %llu demands, hence the cast.
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    char line[900];
    // The arguments must follow the order and types of the placeholders. The percentage of a core
    // covers the matches only, while the CPU time at the end is the whole process's. A text longer
    // than the buffer would be cut, not overrun it.
    std::snprintf(
        line, sizeof line,
        "net: %.1f s, sent %llu B, received %llu B; in matches (%.1f s) %.0f B/s sent, "
        "%.0f B/s received, %.2f %% of a core; frames %llu, rollbacks %llu (frames replayed "
        "%llu, deepest %d); stalls %llu (%.0f ms, longest %.0f ms), slowdowns %llu; bad packets "
        "%llu, strangers' packets %llu, forged %llu, replayed %llu; callers sent away %llu, "
        "codes tried %llu, turned away %llu; CPU %.2f s",
        seconds, count(link.bytesSent), count(link.bytesReceived), traffic.milliseconds / 1000.0,
        traffic.bytesSent / matchSeconds, traffic.bytesReceived / matchSeconds,
        100 * traffic.processorSeconds / matchSeconds, count(rollback.frames),
        count(rollback.rollbacks), count(rollback.replayedFrames), rollback.deepestRollback,
        count(rollback.stalls), rollback.stallMicros / 1000.0, rollback.longestStallMicros / 1000.0,
        count(rollback.slowdowns), count(link.badPackets), count(link.strangerPackets),
        count(link.forgedPackets), count(link.replayedPackets), count(link.droppedVisitors),
        count(link.guesses), count(link.guessesTurnedAway), cpuSeconds());
    return line;
}

}  // namespace runner
