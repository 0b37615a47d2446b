/*
 * Ends the program by throwing, so locals are destroyed on the way out.
 */
#include "runtime/program_end.h"

namespace runtime {

void abortProgram(AbortReason code) {
    throw ProgramEnd{code};
}

}  // namespace runtime
