// One run of the program from start-up to the exit report, shared by the game and the runner.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/program.h"

namespace shell {

struct RunResult {
    int exitStatus;                  // the abort reason: 0 normal quit, 1, 2 or 3
    std::vector<ReportLine> report;  // what the exit report wrote, to repeat on the terminal
    bool stoppedByScript = false;    // the headless script ran out before the program ended
};

// Runs the program on the installed PC. Whatever ends it (the quit, an abort, a closed window, a
// termination request, an uncaught exception), the exit report runs exactly once: the game's
// keyboard handler and the speaker are undone first.
RunResult runGame(uint64_t seed);

}  // namespace shell
