// One run of the real program on the headless backend, driven by a script.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/pad_layout.h"
#include "opponent/choice.h"
#include "pc/pc.h"
#include "pc/pc_keys.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "shell/entry.h"

namespace runner {

struct SessionOptions {
    uint64_t seed = 1;
    pc::AdapterCode adapter = pc::adapterVga;
    uint32_t freeMemory = pc::PcConfig{}.freeMemory;
    std::vector<pc::PcKey> held;        // keys already down when the program starts
    opponent::ComputerChoice computer;  // tanks the computer plays
};

// How long the program may still run after an expect-exit before it counts as hanging.
inline constexpr uint64_t expectExitLimitMicros = 3'600'000'000;  // an hour of virtual time

class Session {
  public:
    // Called at each `dump` with its name, at the moment of virtual time the script gives.
    using DumpHandler = std::function<void(const std::string& name, pc::Pc& pc, uint64_t micros)>;

    explicit Session(const SessionOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Puts a backend of its own in front of the headless one (network play's), before run.
    void putInFront(std::unique_ptr<pc::Backend> front);

    // Runs the program from start-up to its exit report with the script's events. Call once.
    shell::RunResult run(const platform::headless::Script& script, const DumpHandler& onDump);
    // The same with the events read as virtual time comes to them; `summary` is the script's.
    shell::RunResult run(platform::headless::ScriptStream& events,
                         const platform::headless::ScriptSummary& summary,
                         const DumpHandler& onDump);

    pc::Pc& pc() { return *pc_; }
    platform::headless::HeadlessBackend& backend() { return backend_; }
    opponent::ComputerPlayers& computers() { return computers_; }

  private:
    using NextEvent = std::function<std::optional<platform::headless::ScriptEvent>()>;
    shell::RunResult run(NextEvent next, const platform::headless::ScriptSummary& summary,
                         const DumpHandler& onDump);

    SessionOptions options_;
    platform::headless::HeadlessBackend backend_{keyboard::padLayout()};
    std::unique_ptr<pc::Backend> front_;
    std::unique_ptr<pc::Pc> pc_;
    opponent::ComputerPlayers computers_;
};

// A whole run from a script given as text, with each dump's text kept in memory instead of
// files: for tests and benchmarks.
struct ScriptRun {
    shell::RunResult result;
    platform::headless::HeadlessBackend::StopCause stopCause =
        platform::headless::HeadlessBackend::StopCause::none;
    std::map<std::string, std::string> dumps;  // name -> what NAME.txt would hold
};

// Throws std::invalid_argument, naming the line, when the script has a bad line.
ScriptRun runScriptText(std::string_view script, const SessionOptions& options = {});

}  // namespace runner
