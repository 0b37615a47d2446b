// The page address's options: ?seed=N and ?adapter=CODE, as the runner's --seed and --adapter;
// ?computer=green|blue with &level=easy|normal|hard, as the window's --computer and --level
// (computer=none: two players);
// ?hashes=1, each frame's hash on the console, as the runner's --frame-hashes writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "opponent/choice.h"
#include "pc/pc.h"

namespace web {

struct PageOptions {
    std::optional<uint64_t> seed;  // none: from the clock
    pc::AdapterCode adapter = pc::adapterVga;
    std::optional<opponent::ComputerChoice> computer;  // none: as the player chose last time
    bool frameHashes = false;
};

// `query`: the address's search part, with or without its "?". Other names are left alone, as
// a web address may carry them; a bad value of ours is an error message.
std::variant<PageOptions, std::string> parsePageOptions(std::string_view query);

}  // namespace web
