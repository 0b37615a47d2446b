// Program-wide state of the shell, the abort reasons and the exit report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/key_poll.h"
#include "runtime/program_end.h"

namespace shell {

struct ProgramState {
    runtime::AbortReason abortReason = runtime::abortUnexpected;
    uint16_t savedTextMode = 3;
    uint8_t detectedAdapter = 0;
    runtime::KeyString lastKey = runtime::noKey;
    bool worldReadyShown = false;
    bool quitRequested = false;
    int16_t statusShift = 0;
};

extern ProgramState program;

// One line of the exit report: the text and the console colour it was written in.
struct ReportLine {
    std::string text;
    uint8_t colour;
};

// The exit report: restores the saved text mode and writes the message for abortReason on the
// console. Returns the lines it wrote, so the entry point can repeat them on the terminal once the
// window has closed.
std::vector<ReportLine> exitReport();

}  // namespace shell
