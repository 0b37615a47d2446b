// The runner's side of network play: connecting before the run, and the figures after it.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <variant>

#include "apps/runner/runner_options.h"
#include "net/connection.h"
#include "net/net_game.h"
#include "net/port_mapping.h"

namespace runner {

// How long a hosting runner waits for the other player before it gives up.
inline constexpr uint32_t hostWaitMilliseconds = 60'000;

// The host writes "code=CODE" and its addresses on `err`, asks the router to forward its port
// (`mapping`, kept for the run; "mapping=METHOD ADDRESS:PORT" or "mapping=none" once known) or,
// told not to, writes "mapping=off" and leaves `mapping` null; then it waits for the other
// player. The joiner connects. The error is one line.
std::variant<std::unique_ptr<net::Connection>, std::string> connectForRun(
    const NetworkOptions& options, uint64_t seed, std::ostream& err,
    std::unique_ptr<net::PortMapping>& mapping);

// One line of what the link and the exchange did, for measurements.
std::string networkFigures(const net::NetGame& game, double seconds);

}  // namespace runner
