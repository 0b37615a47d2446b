/*
 * Turns script text into timed events, a line at a time. A LineSource reads and trims lines and
 * hands each command to a LineParser, which stamps events with its running tick and appends them
 * to `events`. The caller must take or clear these before the next line, or it meets them twice.
 * parseScript keeps all the events, checkScript keeps only the end, and ScriptStream hands them
 * out singly; since they share the two classes, they accept the same scripts.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <string_view>

#include "platform/headless/key_names.h"
#include "platform/headless/pad_script.h"
#include "platform/quoted_text.h"

namespace platform::headless {

namespace {

std::string_view trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // The set for the end holds '\r' too, since readLine cuts only the '\n' of a CRLF line: "wait
    // 5\r" gives "wait 5".
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts 1 to 100 characters. With no slash or backslash allowed and no leading '.', a name can't
// reach into another directory.
bool validDumpName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 100) {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Reads one command into `events`; returns an error message, or empty when the line is good.
class LineParser {
  public:
    std::string parse(std::string_view line) {
        const size_t space = line.find_first_of(" \t");
        const std::string_view command = line.substr(0, space);
        // Only the one separator is cut, so `type` can start with spaces: "type  a" leaves " a"
        // and types a space, then an a.
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        const std::string_view argument = trim(rest);
        // Tested before the command is looked at, so even a second expect-exit is refused.
        // Comments and blank lines may still follow, as LineSource never passes them on.
        if (expectExit_) {
            return "nothing may follow expect-exit";
        }
        if (command == "wait") {
            return wait(argument);
        }
        if (command == "press" || command == "release" || command == "tap") {
            return keyCommand(command, argument);
        }
        if (command == "type") {
            return type(rest);
        }
        if (command == "focus-lost" || command == "expect-exit") {
            if (!argument.empty()) {
                return std::string(command) + " takes no argument";
            }
            if (command == "focus-lost") {
                add({pc::allKeysUp});
            } else {
                expectExit_ = true;
            }
            return {};
        }
        if (command.substr(0, 4) == "pad-") {
            return padCommand(command, argument);
        }
        if (command == "dump") {
            if (!validDumpName(argument)) {
                return "dump needs a file name of letters, digits, '-', '_' and '.' (not "
                       "starting with '.')";
            }
            // A dump takes no time: it shares its tick with whatever stands next to it, and only
            // the order in `events` tells them apart.
            events.push_back({ScriptEvent::Kind::dump, tick_, {}, std::string(argument), {}});
            return {};
        }
        return "unknown command " + quoted(command) +
               " (commands: wait, press, release, tap, type, focus-lost, pad-add, pad-remove, "
               "pad-press, pad-release, pad-tap, pad-axis, dump, expect-exit)";
    }

    uint64_t tick() const { return tick_; }
    bool expectExit() const { return expectExit_; }

    // What the lines parsed so far make, for the caller to take away; a line makes at most a
    // few thousand.
    std::vector<ScriptEvent> events;

  private:
    void add(std::vector<uint8_t> bytes) {
        events.push_back({ScriptEvent::Kind::keyBytes, tick_, std::move(bytes), {}, {}});
    }

    // Moves the script's time on; false past its bound.
    [[nodiscard]] bool advance(uint64_t ticks) {
        // Subtracting from the bound, not adding to tick_, keeps a huge wait from overflowing. It
        // relies on tick_ never passing maxScriptTicks. At tick 10,999,990 an advance of 10
        // succeeds, and one of 11 fails and leaves tick_ alone.
        if (ticks > maxScriptTicks - tick_) {
            return false;
        }
        tick_ += ticks;
        return true;
    }

    static std::string pastTimeBound() {
        return "the script's time passes " + std::to_string(maxScriptTicks) +
               " ticks (about a week), the most a script may run";
    }

    // Needs at least one input from parsePadCommand, as size() - 1 is unsigned. The time is
    // checked before an event is added, so a refused line adds none.
    std::string padCommand(std::string_view command, std::string_view argument) {
        auto parsed = parsePadCommand(command, argument, plugged_);
        if (std::string* error = std::get_if<std::string>(&parsed)) {
            return std::move(*error);
        }
        const std::vector<PadInput>& inputs = std::get<std::vector<PadInput>>(parsed);
        if (!advance(inputs.size() - 1)) {  // pad-tap: the release a tick after the press
            return pastTimeBound();
        }
        // advance has already moved tick_, so this steps back to where the line began. Two inputs
        // at tick 10 leave tick_ at 11 and get ticks 10 and 11; a single input moves no time.
        const uint64_t first = tick_ - (inputs.size() - 1);
        for (size_t i = 0; i < inputs.size(); i++) {
            events.push_back({ScriptEvent::Kind::pad, first + i, {}, {}, inputs[i]});
        }
        return {};
    }

    // Moves tick_ without a check, so the caller must make sure a tick is left. The release shares
    // its tick with the next tap's press: "ab" from tick 0 presses a at 0, releases it and presses
    // b at 1, and releases b at 2.
    void tap(pc::PcKey key) {
        add(pc::makeBytes(key));
        tick_ += 1;
        add(pc::breakBytes(key));
    }

    std::string wait(std::string_view argument) {
        uint64_t ticks = 0;
        const char* end = argument.data() + argument.size();
        const auto [at, ec] = std::from_chars(argument.data(), end, ticks);
        // from_chars reads no sign into an unsigned number, so "-1" and "+1" fail; "5x" fails
        // because reading stops before the end, and a number too big for 64 bits sets ec. "wait 0"
        // is good and moves nothing.
        if (argument.empty() || ec != std::errc{} || at != end) {
            return "wait needs a whole number of ticks, got " + quoted(argument);
        }
        return advance(ticks) ? std::string{} : pastTimeBound();
    }

    std::string keyCommand(std::string_view command, std::string_view argument) {
        if (argument.empty() || argument.find_first_of(" \t") != std::string_view::npos) {
            return std::string(command) + " needs one key name";
        }
        const std::optional<pc::PcKey> key = keyNamed(argument);
        if (!key) {
            return "unknown key " + quoted(argument) + " (keys: " + keyNameList() + ")";
        }
        if (command == "press") {
            add(pc::makeBytes(*key));
        } else if (command == "release") {
            add(pc::breakBytes(*key));
        } else {
            // Only tap needs this test; press and release take no time and still work at the very
            // last tick.
            if (tick_ == maxScriptTicks) {
                return pastTimeBound();  // no tick left for the release
            }
            tap(*key);
        }
        return {};
    }

    std::string type(std::string_view text) {
        // The text runs to the end of the line, spaces included.
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        if (text.empty()) {
            return "type needs some text";
        }
        // The whole text is checked before the first tap, so a bad character adds no events. The
        // loop takes a reference because the message makes a view of the character's address.
        for (const char& c : text) {
            if (!keyTyping(c)) {
                return "no key types " + quoted(std::string_view(&c, 1)) +
                       " (type knows letters, digits, space and -=[];'`\\,./)";
            }
        }
        // Each character costs one tick, so the text's length is the time it needs.
        if (text.size() > maxScriptTicks - tick_) {
            return pastTimeBound();
        }
        for (char c : text) {
            tap(*keyTyping(c));
        }
        return {};
    }

    uint64_t tick_ = 0;
    bool expectExit_ = false;
    PluggedPads plugged_{};
};

// On tooLong the line holds its first maxScriptLineBytes bytes, which the error message quotes.
enum class LineRead : uint8_t { line, end, tooLong };

// The next line without its newline. Stops at maxScriptLineBytes, so an endless line (a device
// or a file without newlines) is never read whole.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') {
            return LineRead::line;
        }
        // Tested after the newline, so a line of exactly 4096 bytes passes and the 4097th byte
        // fails it. A '\r' counts as one of them.
        if (line.size() == maxScriptLineBytes) {
            return LineRead::tooLong;
        }
        line += c;
    }
    // A last line without a newline still counts as a line; the end is reported only when no byte
    // was read.
    return any ? LineRead::line : LineRead::end;
}

// The script's lines one after another, each parsed; comments and blank lines skipped.
class LineSource {
  public:
    explicit LineSource(std::istream& in) : in_(in) {}

    // Parses the next command into `parser`; false at the end, or at a bad line (`error`).
    bool next(LineParser& parser, std::optional<ScriptError>& error) {
        for (LineRead read; (read = readLine(in_, raw_)) != LineRead::end;) {
            // Comments and blank lines are counted too, so an error's number matches the line in
            // the file.
            number_++;
            if (read == LineRead::tooLong) {
                error =
                    ScriptError{number_, "line longer than " + std::to_string(maxScriptLineBytes) +
                                             " bytes: " + quoted(raw_)};
                return false;
            }
            const std::string_view line = trim(raw_);
            if (line.empty() || line.front() == '#') {
                continue;
            }
            // `type` keeps its text as written, so it gets the line without the trailing trim.
            std::string_view untrimmed = raw_;
            // The search can't come back empty, since `line` was found not to be blank. Both views
            // point into raw_ and last only until the next readLine.
            untrimmed.remove_prefix(untrimmed.find_first_not_of(" \t"));
            std::string message = parser.parse(line.substr(0, 4) == "type" ? untrimmed : line);
            if (!message.empty()) {
                error = ScriptError{number_, std::move(message)};
                return false;
            }
            return true;
        }
        // Reading stops the same way at the end of the input and on a failure; only bad() tells a
        // device failure from a plain end.
        if (in_.bad()) {
            error = ScriptError{0, "read error"};
        }
        return false;
    }

  private:
    std::istream& in_;
    std::string raw_;
    int number_ = 0;
};

}  // namespace

uint64_t tickToMicros(uint64_t tick) {
    // Exact to the microsecond, without drift over long scripts, and without overflow: whole
    // 1193182-tick periods are exactly 65536 s.
    constexpr uint64_t period = 1'193'182, periodMicros = 65'536'000'000;
    // Rounds down: tick 1 gives 54,925 and tick 1,193,183 gives 65,536,054,925. The remainder is
    // below the period, so its product stays under 7.9e16 and fits 64 bits.
    return tick / period * periodMicros + tick % period * periodMicros / period;
}

std::variant<Script, ScriptError> parseScript(std::istream& in) {
    Script script;
    LineParser parser;
    LineSource lines(in);
    std::optional<ScriptError> error;
    while (lines.next(parser, error)) {
        for (ScriptEvent& event : parser.events) {
            script.events.push_back(std::move(event));
        }
        parser.events.clear();
    }
    if (error) {
        return *error;
    }
    // The end can lie after the last event, as when the script closes with a wait.
    script.endTick = parser.tick();
    script.expectExit = parser.expectExit();
    return script;
}

std::variant<ScriptSummary, ScriptError> checkScript(std::istream& in) {
    LineParser parser;
    LineSource lines(in);
    std::optional<ScriptError> error;
    while (lines.next(parser, error)) {
        // Dropping the events after each line keeps the memory used to one line's worth, however
        // long the script.
        parser.events.clear();
    }
    if (error) {
        return *error;
    }
    return ScriptSummary{parser.tick(), parser.expectExit()};
}

struct ScriptStream::Reading {
    explicit Reading(std::istream& in) : lines(in) {}
    LineParser parser;
    LineSource lines;
    size_t taken = 0;  // of parser.events
    std::optional<ScriptError> error;
};

// The stream is kept by reference, so it must outlive this object.
ScriptStream::ScriptStream(std::istream& in) : reading_(std::make_unique<Reading>(in)) {}

// Defined here because destroying the unique_ptr needs the whole of Reading, which the header only
// declares.
ScriptStream::~ScriptStream() = default;

std::optional<ScriptEvent> ScriptStream::next() {
    Reading& r = *reading_;
    // A loop, not a single read, because lines such as wait and expect-exit are good but make no
    // events.
    while (r.taken == r.parser.events.size()) {
        r.parser.events.clear();
        r.taken = 0;
        // Once an error is set, no further line is read, so each later call gives nullopt again
        // and error() keeps the first message.
        if (r.error || !r.lines.next(r.parser, r.error)) {
            return std::nullopt;
        }
    }
    return std::move(r.parser.events[r.taken++]);
}

std::string ScriptStream::error() const {
    const std::optional<ScriptError>& error = reading_->error;
    return error ? "line " + std::to_string(error->line) + ": " + error->message : std::string();
}

}  // namespace platform::headless
