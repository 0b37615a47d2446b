// The program from start-up to its exit report on the headless backend: the menu loop's keys,
// the world status on line 25, the diagnostics at start, and the reports.
#include <gtest/gtest.h>

#include "apps/runner/session.h"
#include "pc/random.h"
#include "platform/headless/key_names.h"
#include "platform/headless/screen_dump.h"

namespace {

using platform::headless::DumpedScreen;
using runner::runScriptText;
using runner::ScriptRun;
using runner::SessionOptions;

// The World is finished after about 26 ticks of menu time; these leave room on both sides.
constexpr const char* duringGeneration = "wait 2\n";
// Also used as a marker: one test compares its loop variable with this pointer to know which wait
// it is running.
constexpr const char* worldReady = "wait 60\n";

// A missing or unreadable dump fails the test but still returns an empty screen, so the caller's
// checks run on without an exception and report their own failures too.
DumpedScreen screen(const ScriptRun& run, const std::string& name) {
    const auto found = run.dumps.find(name);
    if (found == run.dumps.end()) {
        ADD_FAILURE() << "no dump " << name;
        return {};
    }
    auto parsed = platform::headless::parseScreenText(found->second);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(DumpedScreen{});
}

// These keys are down from the start of the session, before the script's first step. Each name
// must be one that keyNamed knows, because its result is dereferenced directly.
SessionOptions holding(std::initializer_list<const char*> names) {
    SessionOptions options;
    for (const char* name : names) {
        options.held.push_back(*platform::headless::keyNamed(name));
    }
    return options;
}

// Line 25 (row 24) shows the world status: blue while building, green once ready.
void expectStatus(const DumpedScreen& s, int column, bool ready) {
    // The column counts from 1 and the dump from 0, hence the -1. The ready text is padded to 17
    // so that it covers the 16 characters of "(creating world)"; its bracket stands two cells in,
    // at column + 1, and that is where the colour is read.
    if (ready) {
        EXPECT_EQ(s.text(column - 1, 24, 17), "  (world ready)  ");
        EXPECT_EQ(s.attribute(column + 1, 24), 0x02);
    } else {
        EXPECT_EQ(s.text(column - 1, 24, 16), "(creating world)");
        EXPECT_EQ(s.attribute(column - 1, 24), 0x01);
    }
}

// Looks at the title's place alone, so it also serves to tell the menu from the instructions.
void expectTitle(const DumpedScreen& s) {
    EXPECT_EQ(s.text(33, 3, 12), "ZIRKOVAD 2.0");
}

TEST(EndToEnd, WithoutKeysTheWorldIsBuiltAndTheMenuKeepsPolling) {
    const ScriptRun run = runScriptText(std::string(duringGeneration) + "dump building\n" +
                                        worldReady + "dump ready\nwait 2000\ndump later\n");
    expectTitle(screen(run, "building"));
    expectStatus(screen(run, "building"), 32, false);
    expectStatus(screen(run, "ready"), 32, true);
    // The dumps are compared whole: 2000 ticks of polling may not change a single cell.
    EXPECT_EQ(run.dumps.at("later"), run.dumps.at("ready"));
    EXPECT_TRUE(run.result.stoppedByScript);
    // Without a key to quit, the run can only end because the script does.
    EXPECT_EQ(run.stopCause, platform::headless::HeadlessBackend::StopCause::scriptEnded);
}

TEST(EndToEnd, OtherKeysDuringGenerationAreIgnoredAndGenerationResumes) {
    const ScriptRun quiet = runScriptText(std::string(worldReady) + "dump ready\n");
    // Has to be read before the next run, which changes the count.
    const uint64_t quietDraws = pc::randomDraws();
    const ScriptRun typed =
        runScriptText(std::string(duringGeneration) +
                      "tap Q\ntap Up\ntap Enter\ntap Space\ntap F4\ntap Kp8\ndump typed\n" +
                      worldReady + "dump ready\n");
    // Same seed: the World took the same random numbers, so no key restarted or cut it short.
    EXPECT_EQ(pc::randomDraws(), quietDraws);
    // Equal draws and an equal screen together show that the keys left no trace once the World was
    // ready.
    EXPECT_EQ(typed.dumps.at("ready"), quiet.dumps.at("ready"));
    expectTitle(screen(typed, "typed"));
    // Dumped right after the keys, while the World is still being built, so they did arrive during
    // generation.
    expectStatus(screen(typed, "typed"), 32, false);
}

TEST(EndToEnd, EscRedrawsTheTitleAndLeavesLineTwentyFive) {
    for (const char* when : {duringGeneration, worldReady}) {
        const ScriptRun run =
            runScriptText(std::string(when) + "tap F2\nwait 2\ndump help\ntap Esc\ndump title\n");
        const DumpedScreen help = screen(run, "help");
        const DumpedScreen title = screen(run, "title");
        EXPECT_NE(help.text(33, 3, 12), "ZIRKOVAD 2.0") << "F2 shows the instructions";
        expectTitle(title);
        // Compares pointers, not text. That works because the loop takes its values from these
        // same two constants.
        const bool ready = when == worldReady;
        expectStatus(title, 32, ready);
        // Columns 49 to 79, the rest of the line up to its right edge.
        EXPECT_EQ(title.text(49, 24, 31), std::string(31, ' ')) << "footer prompt removed";
    }
}

TEST(EndToEnd, F10QuitsFromTheMenuTheHelpAndDuringGeneration) {
    // F10 comes at once, during generation and on a ready World, from the menu and from the
    // instructions, and after Esc has redrawn the title.
    const char* const scripts[] = {
        "tap F10\n",
        "wait 2\ntap F10\n",
        "wait 60\ntap F10\n",
        "wait 2\ntap F2\nwait 5\ntap F10\n",
        "wait 60\ntap F2\nwait 5\ntap F10\n",
        "wait 60\ntap Esc\ntap F10\n",
    };
    for (const char* script : scripts) {
        const ScriptRun run = runScriptText(script);
        // F10 is the last step of each script, so if it had no effect the script would run out and
        // this would be true.
        EXPECT_FALSE(run.result.stoppedByScript) << script;
        EXPECT_EQ(run.result.exitStatus, 0) << script;
        EXPECT_TRUE(run.result.report.empty()) << script;
    }
}

TEST(EndToEnd, F1DuringGenerationShowsABlinkingStatusUntilTheWorldIsDone) {
    const ScriptRun run =
        runScriptText(std::string(duringGeneration) + "tap F1\ntap F10\ntap Esc\ndump waiting\n");
    const DumpedScreen s = screen(run, "waiting");
    EXPECT_FALSE(s.lowRes);
    for (int row = 0; row < 24; row++) {
        EXPECT_EQ(s.line(row), "") << "row " << row;
    }
    EXPECT_EQ(s.line(24), std::string(31, ' ') + "(creating world)");
    // 0x81 is the blue of the menu's status, 0x01, with the blink bit 0x80 added.
    EXPECT_EQ(s.attribute(31, 24), 0x81);
    EXPECT_TRUE(run.result.stoppedByScript) << "F10 and Esc typed meanwhile have no effect";
}

TEST(EndToEnd, AfterAMatchTheStatusMovesToColumnTwelveForGood) {
    // Esc ends the match; a key leaves the World overview.
    const ScriptRun run =
        runScriptText(std::string(worldReady) + "tap F1\nwait 100\ntap Esc\nwait 60\ntap Space\n" +
                      duringGeneration + "dump building\n" + worldReady +
                      "dump ready\ntap F1\ntap Esc\ndump waiting\n");
    expectStatus(screen(run, "building"), 12, false);
    expectStatus(screen(run, "ready"), 12, true);
    // The match was started on a ready World: no blinking status in between.
    EXPECT_EQ(screen(run, "waiting").text(31, 24, 16), std::string(16, ' '));
}

TEST(EndToEnd, CtrlAndAltHeldAtStartShowTheDiagnostics) {
    struct Case {
        // The key lists can stay in the table: initializing the member from braces keeps each
        // list's array alive as long as the table itself.
        std::initializer_list<const char*> held;
        bool shown;
    };
    // Either Ctrl goes with either Alt; one of them alone, or Ctrl with Shift, is not enough.
    const Case cases[] = {
        {{"LCtrl", "LAlt"}, true}, {{"RCtrl", "RAlt"}, true}, {{"LCtrl", "RAlt"}, true},
        {{"LCtrl"}, false},        {{"LAlt"}, false},         {{"LShift", "RCtrl"}, false},
    };
    for (const Case& c : cases) {
        // One script serves all rows, so it releases every key that a row may hold. The first dump
        // is taken before any release.
        const ScriptRun run = runScriptText(
            "dump start\nrelease LCtrl\nrelease RCtrl\nrelease LAlt\nrelease RAlt\nrelease LShift\n"
            "type f1 x\ntap Enter\nwait 2\ndump menu\ntap F10\n",
            holding(c.held));
        const DumpedScreen start = screen(run, "start");
        // Compared with the flag, so the same line checks that the box is there and that it is
        // not. \xB3 is the vertical line of the PC character set, and the escape ends at "m",
        // which is no hex digit.
        EXPECT_EQ(start.line(0) == "\xB3mem= 589824\xB3", c.shown) << start.line(0);
        if (c.shown) {
            EXPECT_EQ(start.line(1), "\xB3video=  9  \xB3");
            EXPECT_EQ(start.line(2), "\xB3HIT <enter>\xB3");
            // The box is 13 cells wide: two borders, "mem=", a space and six digits. Every cell is
            // red on black.
            for (int row = 0; row < 3; row++) {
                for (int column = 0; column < 13; column++) {
                    EXPECT_EQ(start.attribute(column, row), 0x04);
                }
            }
        }
        // The typed line is thrown away; the menu comes up and F10 still quits.
        expectTitle(screen(run, "menu"));
        EXPECT_EQ(run.result.exitStatus, 0) << *c.held.begin();
        EXPECT_FALSE(run.result.stoppedByScript);
    }
}

TEST(EndToEnd, DiagnosticsComeBeforeTheAdapterIsRefused) {
    SessionOptions options = holding({"LCtrl", "LAlt"});
    options.adapter = pc::adapterNone;
    // The dump comes before Enter, while the diagnostics wait for it; the adapter is refused only
    // after that.
    const ScriptRun run = runScriptText(
        "wait 1\ndump start\nrelease LCtrl\nrelease LAlt\ntap Enter\nwait 1\n", options);
    EXPECT_EQ(screen(run, "start").line(1), "\xB3video=254  \xB3");
    EXPECT_EQ(run.result.exitStatus, 2);
    // Asserted, since the checks below index into the report.
    ASSERT_EQ(run.result.report.size(), 5u);
    EXPECT_EQ(run.result.report.back().text, "Program ZIRKOVAD aborting...");
    EXPECT_EQ(run.result.report.back().colour, 4);
    EXPECT_EQ(run.result.report[3].text, "VGA, and EGA.  [detected=254]");
    EXPECT_EQ(run.result.report[3].colour, 12);
}

TEST(EndToEnd, AScriptThatStopsTheProgramGivesTheUnexpectedStopReport) {
    // The script runs out in the menu without F10. That counts as an unexpected stop with status
    // 1, where quitting gives 0 and a refused adapter 2.
    const ScriptRun run = runScriptText(worldReady);
    EXPECT_TRUE(run.result.stoppedByScript);
    EXPECT_EQ(run.result.exitStatus, 1);
    ASSERT_EQ(run.result.report.size(), 2u);
    EXPECT_EQ(run.result.report[0].text, "Error: (unexpected error)");
}

}  // namespace
