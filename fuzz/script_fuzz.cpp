// The headless runner's script and command line over arbitrary text. A script that does not
// parse gives one line on standard error naming the file and line, status 64, and nothing run,
// its text shown only quoted and cut short; no line is read past its bound, no script spans more
// than its bound of time, and no input crashes the parser. Scripts that do parse are not played
// (that is the replays' job).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "apps/runner/runner_main.h"
#include "apps/runner/runner_options.h"
#include "platform/headless/script.h"

namespace hl = platform::headless;

namespace {

bool oneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// An error shows the script's bytes quoted and cut short: printable ASCII and a bounded length,
// whatever the script held.
bool safeMessage(const std::string& message) {
    if (message.empty() || message.size() > 512) {
        return false;
    }
    for (const char c : message) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// The same script with its first line made longer than any line may be: it fails there.
void checkLineBound(const std::string& script) {
    const size_t end = std::min(script.find('\n'), script.size());
    std::istringstream in(script.substr(0, end) + std::string(hl::maxScriptLineBytes + 1, ' ') +
                          script.substr(end));
    const auto parsed = hl::parseScript(in);
    const auto* error = std::get_if<hl::ScriptError>(&parsed);
    if (error == nullptr || error->line != 1 || !safeMessage(error->message)) {
        std::abort();
    }
}

// The input up to its first NUL byte is the script; after it, NUL-separated arguments.
void checkArguments(const std::string& rest) {
    std::vector<std::string> words = {"zirkovad-headless"};
    std::istringstream in(rest);
    for (std::string word; std::getline(in, word, '\0');) {
        words.push_back(word);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    const auto parsed = runner::parseArguments(static_cast<int>(argv.size()), argv.data());
    if (const auto* error = std::get_if<runner::UsageError>(&parsed)) {
        if (error->message.empty()) {
            std::abort();
        }
    }
}

// Checked in little memory and read as it plays, a script gives what parsing it whole gives:
// the same error, or the same end and the same events in the same order.
void checkReadAsItPlays(const std::string& script,
                        const std::variant<hl::Script, hl::ScriptError>& whole) {
    std::istringstream checkIn(script);
    const auto checked = hl::checkScript(checkIn);
    if (const auto* error = std::get_if<hl::ScriptError>(&whole)) {
        const auto* same = std::get_if<hl::ScriptError>(&checked);
        if (same == nullptr || same->line != error->line || same->message != error->message) {
            std::abort();
        }
        return;
    }
    const hl::Script& s = std::get<hl::Script>(whole);
    const auto* summary = std::get_if<hl::ScriptSummary>(&checked);
    if (summary == nullptr || summary->endTick != s.endTick ||
        summary->expectExit != s.expectExit) {
        std::abort();
    }
    std::istringstream playIn(script);
    hl::ScriptStream stream(playIn);
    for (const hl::ScriptEvent& event : s.events) {
        const std::optional<hl::ScriptEvent> next = stream.next();
        if (!next || next->kind != event.kind || next->tick != event.tick ||
            next->bytes != event.bytes || next->name != event.name ||
            next->pad.kind != event.pad.kind || next->pad.pad != event.pad.pad) {
            std::abort();
        }
    }
    if (stream.next() || !stream.error().empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string script = input.substr(0, nul);
    if (nul != std::string::npos) {
        checkArguments(input.substr(nul + 1));
    }

    checkLineBound(script);

    std::istringstream in(script);
    const auto parsed = hl::parseScript(in);
    const auto* error = std::get_if<hl::ScriptError>(&parsed);
    checkReadAsItPlays(script, parsed);
    if (error == nullptr) {
        const hl::Script& s = std::get<hl::Script>(parsed);
        if (s.endTick > hl::maxScriptTicks) {
            std::abort();  // a script's time is bounded
        }
        for (size_t i = 0; i < s.events.size(); i++) {
            if ((i > 0 && s.events[i].tick < s.events[i - 1].tick) ||
                s.events[i].tick > s.endTick) {
                std::abort();  // events in script order, ticks never decreasing, none past the end
            }
        }
        return 0;
    }
    if (error->line < 1 || !safeMessage(error->message)) {
        std::abort();
    }

    // The runner itself on that script: one line on standard error and status 64.
    static const std::string path = "/tmp/zirkovad-script-fuzz-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
    const char* argv[] = {"zirkovad-headless", "--script", path.c_str(), "--out", "/tmp"};
    std::ostringstream out, err;
    const int status = runner::runnerMain(5, argv, out, err);
    if (status != runner::exitUsage || !oneLine(err.str()) || !out.str().empty()) {
        std::abort();
    }
    return 0;
}
