#include "shell/entry.h"

#include <exception>

#include "keyboard/key_state.h"
#include "pc/pc.h"
#include "runtime/program_end.h"
#include "shell/program_flow.h"

namespace shell {

RunResult runGame(uint64_t seed) {
    RunResult result{runtime::abortUnexpected, {}};
    try {
        runProgram(seed);
    } catch (const runtime::ProgramEnd& end) {
        program.abortReason = end.reason;
    } catch (const pc::ProgramStop& stop) {
        switch (stop.cause) {
            case pc::ProgramStop::Cause::windowClosed:
                program.abortReason = runtime::abortNone;  // closing the window is a normal quit
                break;
            case pc::ProgramStop::Cause::scriptEnded:
                result.stoppedByScript = true;
                break;
            case pc::ProgramStop::Cause::terminated:
                break;  // an unexpected stop: the reason stays as it is
        }
    } catch (const std::exception&) {
        // A run-time failure anywhere: the reason stays "unexpected" unless already set.
    }
    keyboard::removeKeyboard();
    pc::pc().speakerOff();
    result.report = exitReport();
    result.exitStatus = program.abortReason;
    return result;
}

}  // namespace shell
