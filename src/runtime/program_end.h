// How the program ends at once from anywhere: the abort reasons and the exception that carries
// one out to the entry point, which runs the exit report.
#pragma once

#include <cstdint>

namespace runtime {

using AbortReason = uint8_t;
inline constexpr AbortReason abortNone = 0;
inline constexpr AbortReason abortUnexpected = 1;
inline constexpr AbortReason abortBadAdapter = 2;
inline constexpr AbortReason abortNoMemory = 3;

// Thrown by abortProgram (and by the normal quit) to end the program at once; the entry point
// catches it, keeps the reason and runs the exit report. Never caught anywhere else.
struct ProgramEnd {
    AbortReason reason;
};

[[noreturn]] void abortProgram(AbortReason code);

}  // namespace runtime
