// zirkovad-headless from its command line to its exit status.
#pragma once

#include <ostream>

namespace runner {

inline constexpr int exitUsage = 64;        // bad arguments or script
inline constexpr int exitCannotWrite = 73;  // a dump could not be written
inline constexpr int exitNoEnd = 124;       // expect-exit, but the program did not end

// Standard output gets the exit report and the exit= line; errors go to `err`.
int runnerMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace runner
