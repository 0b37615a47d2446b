// Scripts of timed key events for the headless runner: one command a line.
//
//   wait N        N timer ticks of virtual time
//   press KEY     release KEY     tap KEY (press, one tick, release)
//   type TEXT     taps each character, one after another
//   focus-lost    the keyboard's "all keys up" byte
//   pad-add N     a gamepad numbered N (1..16) is plugged in     pad-remove N   unplugged
//   pad-press N BUTTON   pad-release N BUTTON   pad-tap N BUTTON (press, one tick, release)
//   pad-axis N AXIS VALUE   a stick (-32768..32767, negative left/up) or trigger (0..32767)
//   dump NAME     the screen as NAME.txt and NAME.png
//   expect-exit   run until the program ends (the last command)
//
// Blank lines and lines starting with '#' are ignored. Errors show the script's text quoted, cut
// short and with control bytes escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pc/pc_keys.h"
#include "platform/pad_mapper.h"

namespace platform::headless {

struct ScriptEvent {
    enum class Kind : uint8_t { keyBytes, dump, pad } kind;
    uint64_t tick;                           // script time in timer ticks from the start
    std::vector<uint8_t> bytes;              // keyBytes: what the keyboard sends
    std::string name;                        // dump: the file name without extension
    PadInput pad{PadInput::Kind::added, 0};  // pad: what the gamepad does
};

struct Script {
    std::vector<ScriptEvent> events;  // in script order, ticks never decreasing
    uint64_t endTick = 0;             // where the script's time ends
    bool expectExit = false;
};

struct ScriptError {
    int line;  // 1-based; 0 when the file itself could not be read
    std::string message;
};

// Parses a whole script, keeping every event; the first bad line is the error.
std::variant<Script, ScriptError> parseScript(std::istream& in);

// What a whole script comes to without its events, read in little memory: its end, or the
// error parseScript would give.
struct ScriptSummary {
    uint64_t endTick = 0;
    bool expectExit = false;
};
std::variant<ScriptSummary, ScriptError> checkScript(std::istream& in);

// A script's events read as they are wanted, so that a long script never lies in memory whole.
// For a script checkScript has passed; should it no longer parse (the file changed meanwhile),
// the events end at the bad line and error() says which.
class ScriptStream {
  public:
    explicit ScriptStream(std::istream& in);
    ~ScriptStream();
    ScriptStream(const ScriptStream&) = delete;
    ScriptStream& operator=(const ScriptStream&) = delete;

    std::optional<ScriptEvent> next();  // in script order; nullopt at the end
    std::string error() const;          // empty unless the events ended early

  private:
    struct Reading;
    std::unique_ptr<Reading> reading_;
};

// Microseconds of virtual time at a script tick (one tick = 65536 / 1193182 s).
uint64_t tickToMicros(uint64_t tick);

// The most virtual time a script may span, all its waits and taps together: about a week. The
// menu wakes four times a virtual second, so the bound also keeps a run's real time short.
inline constexpr uint64_t maxScriptTicks = 11'000'000;

// The longest line read; a longer one is an error, and the rest of it is never read.
inline constexpr size_t maxScriptLineBytes = 4096;

}  // namespace platform::headless
