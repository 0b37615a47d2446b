// Script parsing and key names of the headless runner.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/headless/key_names.h"
#include "platform/headless/script.h"

namespace platform::headless {
namespace {

using Bytes = std::vector<uint8_t>;

// For scripts that must be valid. The text after the check is built only on failure, when the
// variant does hold an error. std::get then throws, which ends the test instead of letting it go
// on with an empty script.
Script parse(const std::string& text) {
    std::istringstream in(text);
    auto parsed = parseScript(in);
    EXPECT_TRUE(std::holds_alternative<Script>(parsed))
        << std::get<ScriptError>(parsed).message << " (line " << std::get<ScriptError>(parsed).line
        << ")";
    return std::get<Script>(parsed);
}

// Several keys share a make code and differ only in the prefix: Up and Kp8 are both 0x48, Enter
// and KpEnter both 0x1C. A lookup that lost the flag would mix them up. The lower-case names show
// that "esc" and "Esc" are the same key.
TEST(HeadlessKeyNames, SetOneMakeCodesWithTheE0PrefixWherePcKeyboardsSendIt) {
    struct Case {
        const char* name;
        uint8_t make;
        bool extended;
    };
    const Case cases[] = {
        {"Esc", 0x01, false},       {"F1", 0x3B, false},    {"F10", 0x44, false},
        {"F11", 0x57, false},       {"F12", 0x58, false},   {"Enter", 0x1C, false},
        {"KpEnter", 0x1C, true},    {"Space", 0x39, false}, {"Tab", 0x0F, false},
        {"Backspace", 0x0E, false}, {"LCtrl", 0x1D, false}, {"RCtrl", 0x1D, true},
        {"LAlt", 0x38, false},      {"RAlt", 0x38, true},   {"LShift", 0x2A, false},
        {"RShift", 0x36, false},    {"Up", 0x48, true},     {"Down", 0x50, true},
        {"Left", 0x4B, true},       {"Right", 0x4D, true},  {"Kp8", 0x48, false},
        {"Kp2", 0x50, false},       {"Kp4", 0x4B, false},   {"Kp6", 0x4D, false},
        {"A", 0x1E, false},         {"W", 0x11, false},     {"X", 0x2D, false},
        {"Z", 0x2C, false},         {"1", 0x02, false},     {"9", 0x0A, false},
        {"0", 0x0B, false},         {"esc", 0x01, false},   {"d", 0x20, false},
    };
    for (const Case& c : cases) {
        const std::optional<pc::PcKey> key = keyNamed(c.name);
        // An assertion rather than an expectation, since the next lines look into the optional.
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(key->make, c.make) << c.name;
        EXPECT_EQ(key->extended, c.extended) << c.name;
    }
    // Close to real names but refused: "Ctrl" does not say which side, and "Escape" is not a
    // second name for Esc.
    for (const char* unknown : {"", "F13", "F0", "Ctrl", "AA", "Kp5", "Escape"}) {
        EXPECT_FALSE(keyNamed(unknown).has_value()) << unknown;
    }
}

TEST(HeadlessScript, CommandsBecomeKeyBytesAndDumpsOnTheTickTimeline) {
    // The time moves on only with wait, tap and type: wait 3 leads to tick 3, the tap ends at 4,
    // and the two letters of type end at 5 and 6. The comment, the empty line and "wait 0" add no
    // event, and indentation and a carriage return at the end of a line are accepted.
    const Script script = parse(
        "# a comment\n"
        "\n"
        "  wait 3\n"
        "press RCtrl\n"
        "release RCtrl\r\n"
        "tap A\n"
        "dump after-tap\n"
        "type b2\n"
        "focus-lost\n"
        "wait 0\n");
    // Press and release give one event each, the tap two, the dump one, the two typed letters four
    // and focus-lost one.
    ASSERT_EQ(script.events.size(), 10u);
    const auto& e = script.events;
    EXPECT_EQ(e[0].bytes, (Bytes{0xE0, 0x1D}));
    EXPECT_EQ(e[0].tick, 3u);
    // A release is the make code with the top bit set, 0x1D + 0x80 = 0x9D, and keeps the prefix.
    EXPECT_EQ(e[1].bytes, (Bytes{0xE0, 0x9D}));
    EXPECT_EQ(e[1].tick, 3u);
    EXPECT_EQ(e[2].bytes, (Bytes{0x1E}));  // tap: press, one tick, release
    EXPECT_EQ(e[3].bytes, (Bytes{0x9E}));
    EXPECT_EQ(e[3].tick, 4u);
    EXPECT_EQ(e[4].kind, ScriptEvent::Kind::dump);
    EXPECT_EQ(e[4].name, "after-tap");
    EXPECT_EQ(e[4].tick, 4u);
    // type: one tap after another.
    EXPECT_EQ(e[5].bytes, (Bytes{0x30}));
    EXPECT_EQ(e[5].tick, 4u);
    EXPECT_EQ(e[6].tick, 5u);
    EXPECT_EQ(e[7].bytes, (Bytes{0x03}));
    EXPECT_EQ(e[7].tick, 5u);
    EXPECT_EQ(e[8].tick, 6u);
    // Losing the focus travels in the same stream as the keys, as a single byte, so it keeps its
    // order among them.
    EXPECT_EQ(e[9].bytes, (Bytes{0xFF}));
    EXPECT_EQ(script.endTick, 6u);
    EXPECT_FALSE(script.expectExit);
}

TEST(HeadlessScript, TypeKeepsSpacesAndExpectExitEndsTheScript) {
    const Script script = parse("type a b \nexpect-exit\n");
    // The space at the end of the line is typed as well, so events 2 and 6 are both the press of a
    // space.
    ASSERT_EQ(script.events.size(), 8u);  // a, space, b, space: each pressed and released
    EXPECT_EQ(script.events[2].bytes, (Bytes{0x39}));
    EXPECT_EQ(script.events[6].bytes, (Bytes{0x39}));
    EXPECT_TRUE(script.expectExit);
}

TEST(HeadlessScript, ABadLineIsReportedWithItsNumberAndWhatIsWrong) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    // Messages are matched as substrings, so a case may give just their beginning. The time limit
    // applies to the tick at which a command ends: "wait 11000000" alone would fit, but the tap
    // after it would end one tick later. A number far too large for a wait gets the same message
    // as a sum that grows too large.
    const Case cases[] = {
        {"wait 1\njump 3\n", 2, "unknown command \"jump\""},
        {"wait\n", 1, "wait needs a whole number"},
        {"wait -1\n", 1, "wait needs a whole number"},
        {"wait 2x\n", 1, "wait needs a whole number"},
        {"wait 99999999999\n", 1, "the script's time passes 11000000 ticks"},
        {"wait 6000000\nwait 6000000\n", 2, "the script's time passes"},
        {"wait 11000000\ntap A\n", 2, "the script's time passes"},
        {"wait 10999999\ntype ab\n", 2, "the script's time passes"},
        {"pad-add 1\nwait 11000000\npad-tap 1 a\n", 3, "the script's time passes"},
        {"# fine\n\npress Foo\n", 3, "unknown key \"Foo\""},
        {"tap\n", 1, "tap needs one key name"},
        {"release A B\n", 1, "release needs one key name"},
        {"type\n", 1, "type needs some text"},
        {"type a!\n", 1, "no key types \"!\""},
        {"dump\n", 1, "dump needs a file name"},
        {"dump ../escape\n", 1, "dump needs a file name"},
        {"dump .hidden\n", 1, "dump needs a file name"},
        {"focus-lost now\n", 1, "focus-lost takes no argument"},
        {"expect-exit\nwait 1\n", 2, "nothing may follow expect-exit"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        const auto parsed = parseScript(in);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.script;
        const ScriptError& error = std::get<ScriptError>(parsed);
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_NE(error.message.find(c.message), std::string::npos)
            << c.script << " gave: " << error.message;
    }
}

TEST(HeadlessScript, AScriptMaySpanAWeekAndNoMore) {
    // 10,999,999 + 1 ticks land exactly on the limit, which is still allowed. At about 54.9 ms a
    // tick that is just under seven days.
    EXPECT_EQ(parse("wait 10999999\ntap A\n").endTick, maxScriptTicks);
    EXPECT_EQ(parse("pad-add 1\nwait 10999999\npad-tap 1 a\n").endTick, maxScriptTicks);
}

// What a bad line shows: printable ASCII only, and never more than a few dozen of its bytes
// (after which the message may list the names it knows).
void expectSafe(const std::string& message) {
    EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
    for (const char c : message) {
        // Bytes from 0x80 up fail this whether char is signed (they are negative) or unsigned
        // (they exceed 0x7F). The cast makes the failure message show them as 128 to 255.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(static_cast<unsigned char>(c));
    }
}

TEST(HeadlessScript, ABadLineIsQuotedWithItsControlBytesEscapedAndCutShort) {
    struct Case {
        std::string script;
        std::string shown;
    };
    // The first script is built with its length of 14 because it contains a zero byte, at which a
    // plain C string would end. The long key name is cut after 40 characters, with the dots
    // outside the closing quote.
    const Case cases[] = {
        {std::string("jump\x1b[2J\0\xc3\xa9\"\\\n", 14),
         "unknown command \"jump\\x1b[2J\\x00\\xc3\\xa9\\\"\\\\\""},
        {"press " + std::string(3000, 'Q') + "\n",
         "unknown key \"" + std::string(40, 'Q') + "\"..."},
        {"wait 1\x07\n", "got \"1\\x07\""},
        {"type a\tb\n", "no key types \"\\x09\""},
        {"pad-add 1\npad-press 1 \x1b\n", "unknown button \"\\x1b\""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        const auto parsed = parseScript(in);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.shown;
        const std::string& message = std::get<ScriptError>(parsed).message;
        EXPECT_NE(message.find(c.shown), std::string::npos) << message;
        expectSafe(message);
    }
}

TEST(HeadlessScript, ALineBeyondTheBoundStopsTheReadingThere) {
    // A line as long as the bound is still read; one byte more is not, nor anything after it.
    const std::string longest = "type " + std::string(maxScriptLineBytes - 5, 'a');
    EXPECT_EQ(parse(longest + "\n").endTick, maxScriptLineBytes - 5);
    std::istringstream tooLong(longest + "a" + std::string(1'000'000, 'b') + "\nwait 1\n");
    const auto parsed = parseScript(tooLong);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    const ScriptError& error = std::get<ScriptError>(parsed);
    EXPECT_EQ(error.line, 1);
    EXPECT_NE(error.message.find("line longer than 4096 bytes: \"type aaa"), std::string::npos)
        << error.message.substr(0, 200);
    expectSafe(error.message);
    // To see that a line is too long the reader needs one byte beyond the bound, so 4097 is the
    // furthest it may get.
    EXPECT_LE(tooLong.tellg(), static_cast<std::streamoff>(maxScriptLineBytes + 1));

    // A device that never ends a line.
    std::ifstream zero("/dev/zero", std::ios::binary);
    const auto endless = parseScript(zero);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(endless));
    EXPECT_NE(std::get<ScriptError>(endless).message.find("\"\\x00\\x00"), std::string::npos);
    expectSafe(std::get<ScriptError>(endless).message);
}

TEST(HeadlessScript, TicksAreExactTimerPeriods) {
    EXPECT_EQ(tickToMicros(0), 0u);
    EXPECT_EQ(tickToMicros(1), 54'925u);  // 65536 / 1193182 s
    // Rounding happens once, on the whole product: 18 ticks are 988,657.2 microseconds, whereas 18
    // times the rounded 54,925 would give 988,650.
    EXPECT_EQ(tickToMicros(18), 988'657u);
    // As many ticks as the timer has clocks in a second take exactly 65536 seconds, with nothing
    // to round.
    EXPECT_EQ(tickToMicros(1'193'182), 65'536'000'000u);
    // A week of ticks neither overflows nor drifts.
    const uint64_t many = 11'000'000'000;
    EXPECT_NEAR(static_cast<double>(tickToMicros(many)), many * 65536.0 / 1193182.0 * 1e6, 1.0);
}

}  // namespace
}  // namespace platform::headless
