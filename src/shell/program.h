// Program-wide state of the shell, the abort reasons and the exit report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/key_poll.h"

namespace shell {

using AbortReason = uint8_t;
inline constexpr AbortReason abortNone = 0;
inline constexpr AbortReason abortUnexpected = 1;
inline constexpr AbortReason abortBadAdapter = 2;
inline constexpr AbortReason abortNoMemory = 3;

struct ProgramState {
    AbortReason abortReason = abortUnexpected;
    uint16_t savedTextMode = 3;
    uint8_t detectedAdapter = 0;
    KeyString lastKey = noKey;
    bool worldReadyShown = false;
    bool quitRequested = false;
    int16_t statusShift = 0;
};

extern ProgramState program;

// Thrown by abortProgram (and by the normal quit) to end the program at once; the entry point
// catches it and runs the exit report. Never caught anywhere else.
struct ProgramEnd {
    AbortReason reason;
};

// Stores `code` in abortReason and ends the program; the exit report then runs.
[[noreturn]] void abortProgram(AbortReason code);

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
