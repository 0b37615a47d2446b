// The window's game over the network: its command line, the connection before the window
// opens, and the files of a desync.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "apps/common/network_options.h"
#include "net/net_game.h"
#include "net/peer_backend.h"
#include "net/port_mapping.h"

namespace window {

struct NetworkStart {
    std::unique_ptr<net::NetGame> game;  // null: the game on one keyboard
    uint64_t seed = 0;                   // the host's, for both
    // The host's port forwarded by the router, for as long as this lives; null when not asked for.
    std::unique_ptr<net::PortMapping> mapping;
};

// The host listens and says on the terminal what the other player needs, and asks the router to
// forward its port (told on the terminal a moment later, while the game goes on) unless told
// not to; the joiner connects. Nothing for the game on one keyboard. An error is one line on
// stderr, and nothing.
std::optional<NetworkStart> startNetwork(const apps::NetworkChoice& choice, uint64_t localSeed);

}  // namespace window
