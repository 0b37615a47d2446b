/*
 * Plays a script against the game on an emulated PC of its own. A Session installs its Pc for as
 * long as it lives; run feeds in the held keys, gives the backend each event at its time in
 * microseconds, sets the end, and only then starts the game, so the whole script is in place
 * before the program runs. runScriptText does all this from plain text and collects the dumps.
 */
#include "platform/headless/session.h"

#include <sstream>
#include <stdexcept>

#include "platform/console.h"
#include "platform/headless/screen_dump.h"

namespace platform::headless {

Session::Session(const SessionOptions& options) : options_(options) {
    pc_ = std::make_unique<Pc>(backend_, PcConfig{options.adapter, options.freeMemory});
    installPc(pc_.get());
    console().reset();
}

Session::~Session() {
    // The body runs before the members are destroyed, so the Pc is uninstalled while it still
    // exists.
    installPc(nullptr);
}

shell::RunResult Session::run(const Script& script, const DumpHandler& onDump) {
    // Keys held at start reach the BIOS handler before the program runs, so the shift flags
    // already show them when start-up reads 0040:0017.
    for (const PcKey key : options_.held) {
        // Only make bytes are sent, so the keys stay down unless the script lets them go.
        for (uint8_t byte : makeBytes(key)) {
            pc_->keyboardController().receive(byte);
        }
    }
    pc_->deliverKeyboardInterrupts();

    for (const ScriptEvent& event : script.events) {
        const uint64_t at = tickToMicros(event.tick);
        if (event.kind == ScriptEvent::Kind::keyBytes) {
            backend_.scheduleBytes(at, event.bytes);
        } else if (event.kind == ScriptEvent::Kind::pad) {
            backend_.schedulePad(at, event.pad);
        } else {
            // The name is copied into the callback, but onDump is held by reference and must last
            // until the run is over.
            backend_.schedule(at, [this, &onDump, name = event.name](Pc& pc) {
                onDump(name, pc, backend_.now());
            });
        }
    }
    const uint64_t end = tickToMicros(script.endTick);
    // With expectExit the program gets expectExitLimitMicros beyond the script's end to finish by
    // itself; otherwise the script's end is where the run stops.
    if (script.expectExit) {
        backend_.limitTime(end + expectExitLimitMicros);
    } else {
        backend_.stopAt(end);
    }
    return shell::runGame(options_.seed);
}

ScriptRun runScriptText(std::string_view script, const SessionOptions& options) {
    std::istringstream in{std::string(script)};
    std::variant<Script, ScriptError> parsed = parseScript(in);
    // A bad script throws before a Session is made, so no Pc is installed for it.
    if (const ScriptError* error = std::get_if<ScriptError>(&parsed)) {
        throw std::invalid_argument("script line " + std::to_string(error->line) + ": " +
                                    error->message);
    }
    ScriptRun run;
    Session session(options);
    run.result =
        session.run(std::get<Script>(parsed), [&run](const std::string& name, Pc& pc, uint64_t) {
            // Dumps are keyed by name, so a second one of the same name replaces the first.
            run.dumps[name] = screenText(pc.video());
        });
    run.stopCause = session.backend().stopCause();
    return run;
}

}  // namespace platform::headless
