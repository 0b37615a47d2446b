/*
 * Runs the game on the headless backend while a script feeds it keys, pad events and dumps at set
 * moments of virtual time. The constructor builds the machine and installs it, putInFront may
 * rebuild it on another backend, and run then schedules the events and starts the game. The public
 * forms of run both end in the private one, which pulls one event at a time, so a stream need not
 * be read ahead. The installed machine lies outside the Session, so two sessions must not overlap.
 */
#include "apps/runner/session.h"

#include <sstream>
#include <stdexcept>

#include "apps/common/opponent_choice_of.h"
#include "pc/console.h"
#include "platform/headless/screen_dump.h"

namespace runner {

Session::Session(const SessionOptions& options)
    : options_(options), computers_(options.computer, keyboard::padLayout(), options.seed) {
    computers_.installInto(backend_);
    backend_.setComputerSeats(apps::computerSeatsOf(options.computer));
    pc_ = std::make_unique<pc::Pc>(backend_, pc::PcConfig{options.adapter, options.freeMemory});
    pc::installPc(pc_.get());
    pc::console().reset();
}

// This body runs before the members are destroyed, so the installed pointer never outlives pc_.
Session::~Session() {
    pc::installPc(nullptr);
}

// A Pc is bound to its backend when it is made, so a new one is built with the same adapter and
// memory. The old one is uninstalled first, because the assignment to pc_ destroys it, and
// references taken from pc() before this call end with it. Events are still scheduled on backend_,
// so `front` has to work on top of that one for the script to reach the program.
void Session::putInFront(std::unique_ptr<pc::Backend> front) {
    front_ = std::move(front);
    pc::installPc(nullptr);
    pc_ = std::make_unique<pc::Pc>(*front_, pc::PcConfig{options_.adapter, options_.freeMemory});
    pc::installPc(pc_.get());
    pc::console().reset();
}

shell::RunResult Session::run(const platform::headless::Script& script,
                              const Session::DumpHandler& onDump) {
    // The feed refers to this local by reference, which holds because the private run drops the
    // feed before it returns. Events are copied out, so the script stays whole.
    size_t taken = 0;
    return run(
        [&script, &taken]() -> std::optional<platform::headless::ScriptEvent> {
            if (taken == script.events.size()) {
                return std::nullopt;
            }
            return script.events[taken++];
        },
        {script.endTick, script.expectExit}, onDump);
}

shell::RunResult Session::run(platform::headless::ScriptStream& events,
                              const platform::headless::ScriptSummary& summary,
                              const DumpHandler& onDump) {
    return run([&events] { return events.next(); }, summary, onDump);
}

shell::RunResult Session::run(NextEvent next, const platform::headless::ScriptSummary& summary,
                              const DumpHandler& onDump) {
    // Keys held at start reach the BIOS handler before the program runs, so the shift flags
    // already show them when start-up reads 0040:0017.
    for (const pc::PcKey key : options_.held) {
        for (uint8_t byte : makeBytes(key)) {
            pc_->keyboardController().receive(byte);
        }
    }
    pc_->deliverKeyboardInterrupts();

    // Each call takes one event, schedules it on backend_ and returns its time in microseconds;
    // nothing means that the script is over.
    backend_.feedFrom([this, next = std::move(next), &onDump]() -> std::optional<uint64_t> {
        std::optional<platform::headless::ScriptEvent> event = next();
        if (!event) {
            return std::nullopt;
        }
        const uint64_t at = platform::headless::tickToMicros(event->tick);
        if (event->kind == platform::headless::ScriptEvent::Kind::keyBytes) {
            backend_.scheduleBytes(at, std::move(event->bytes));
        } else if (event->kind == platform::headless::ScriptEvent::Kind::pad) {
            backend_.schedulePad(at, event->pad);
        } else {
            // The dump happens later, when virtual time reaches it, so the name moves into the
            // callback: `event` is gone by then.
            backend_.schedule(at, [this, &onDump, name = std::move(event->name)](pc::Pc& pc) {
                onDump(name, pc, backend_.now());
            });
        }
        return at;
    });
    const uint64_t end = platform::headless::tickToMicros(summary.endTick);
    // A script that ends at 10 s of virtual time is stopped there, but with expect-exit the
    // program may go on until 3610 s.
    if (summary.expectExit) {
        backend_.limitTime(end + expectExitLimitMicros);
    } else {
        backend_.stopAt(end);
    }
    shell::RunResult result = shell::runGame(options_.seed);
    backend_.feedFrom(nullptr);  // it reads what the caller holds only for this call
    return result;
}

// The script is parsed before the Session is made, so a bad line throws without a machine having
// been installed.
ScriptRun runScriptText(std::string_view script, const SessionOptions& options) {
    std::istringstream in{std::string(script)};
    std::variant<platform::headless::Script, platform::headless::ScriptError> parsed =
        platform::headless::parseScript(in);
    if (const platform::headless::ScriptError* error =
            std::get_if<platform::headless::ScriptError>(&parsed)) {
        throw std::invalid_argument("script line " + std::to_string(error->line) + ": " +
                                    error->message);
    }
    ScriptRun run;
    Session session(options);
    run.result = session.run(std::get<platform::headless::Script>(parsed),
                             [&run](const std::string& name, pc::Pc& pc, uint64_t) {
                                 // When two dumps share a name, the later one replaces the
                                 // earlier.
                                 run.dumps[name] = platform::headless::screenText(pc.video());
                             });
    run.stopCause = session.backend().stopCause();
    return run;
}

}  // namespace runner
