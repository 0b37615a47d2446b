// The zirkovad-headless binary as a bug report or CI job runs it: arguments, scripts, dumps,
// the exit report on standard output and the exit= line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/screen_dump.h"

namespace {

namespace fs = std::filesystem;

// The status is the exit code, or -1 when the command did not exit normally. The output keeps its
// final exit= line, so tests can compare it whole.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a caller that compares two files has
// to check separately that there was something in them.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a scratch directory of its own, in which run() and runRaw() put the script, the
// captured standard error and the "out" directory of the program.
class HeadlessRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two builds' runs of it apart.
        dir = fs::path(::testing::TempDir()) /
              ("headless_runner_test-" + std::to_string(getpid())) / info->name();
        // A failed run leaves its files behind, and a process id can come round again. Starting
        // from nothing keeps checks such as "out does not exist" meaningful.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // What a failed test wrote stays, to be looked at.
    void TearDown() override {
        if (!HasFailure()) {
            std::error_code ignored;
            // The overloads with an error code do not throw, so trouble in tidying up cannot fail
            // a test that passed. fs::remove takes away a directory only when it is empty, so the
            // shared parent survives while another test's directory is still in it.
            fs::remove_all(dir, ignored);
            fs::remove(dir.parent_path(), ignored);  // once the last test has gone
        }
    }

    // Runs the binary with `arguments` after "--script S --out O" made from `script`.
    Outcome run(const std::string& script, const std::string& arguments = "") {
        // The temporary stream is closed at the end of this statement, so the script is completely
        // on disk before the program starts.
        std::ofstream(dir / "script.txt") << script;
        return runRaw("--script " + (dir / "script.txt").string() + " --out " +
                      (dir / "out").string() + " " + arguments);
    }

    // Runs one command line through the shell, which splits the arguments at their spaces. popen
    // hands back standard output alone, so standard error goes to a file, and standard input is
    // /dev/null so that the program cannot wait on a terminal.
    Outcome runRaw(const std::string& arguments) {
        const std::string command = std::string(ZIRKOVAD_HEADLESS_BINARY) + " " + arguments +
                                    " 2>" + (dir / "stderr.txt").string() + " </dev/null";
        Outcome outcome{};
        std::FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot start " << command;
            // The status is still 0 here, so it is the recorded failure that makes the test fail.
            return outcome;
        }
        char buffer[4096];
        // Reads until the program closes its output. Draining the pipe first matters, because a
        // program blocked on a full pipe would never end and pclose would wait for it. The buffer
        // has no terminating zero, hence the append by length.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            outcome.out.append(buffer, n);
        }
        const int raw = pclose(pipe);
        // pclose returns a wait status, not an exit code. The -1 for an abnormal end matches none
        // of the statuses the tests expect.
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // Read only after pclose, when the program has ended and its messages are complete.
        outcome.err = readFile(dir / "stderr.txt");
        return outcome;
    }

    // Parses out/NAME.txt of the last run. If that fails the test is marked as failed but goes on
    // with a default screen, so the checks after it are made on blank data instead of an empty
    // optional.
    platform::headless::DumpedScreen dump(const std::string& name) {
        auto screen = platform::headless::parseScreenText(readFile(dir / "out" / (name + ".txt")));
        EXPECT_TRUE(screen.has_value()) << name;
        return screen.value_or(platform::headless::DumpedScreen{});
    }

    fs::path dir;
};

// Compares the whole standard output for each kind of ending. An ending of the program's own gives
// the same number in the exit= line and the status, while a stop by the runner prints exit=stopped
// with status 0.
TEST_F(HeadlessRunner, ExitReportAndStatusForEachWayTheProgramEnds) {
    struct Case {
        const char* name;
        const char* script;
        const char* arguments;
        const char* out;
        int status;
    };
    // The adapter is reported as a byte, so -2 shows up as 256 - 2 = 254. The memory cases lie on
    // both sides of the real need: 1000 bytes are refused, and 262144 bytes (256 KiB) are enough
    // although the message speaks of about 300K.
    const Case cases[] = {
        {"quit", "wait 2\ntap F10\n", "", "exit=0\n", 0},
        {"no adapter", "tap F10\n", "--adapter -2",
         "Error: Your video card cannot be\n"
         "used.  ZIRKOVAD supports most\n"
         "color cards including CGA, MCGA,\n"
         "VGA, and EGA.  [detected=254]\n"
         "Program ZIRKOVAD aborting...\n"
         "exit=2\n",
         2},
        {"monochrome", "tap F10\n", "--adapter=7",
         "Error: Your video card cannot be\n"
         "used.  ZIRKOVAD supports most\n"
         "color cards including CGA, MCGA,\n"
         "VGA, and EGA.  [detected=7]\n"
         "Program ZIRKOVAD aborting...\n"
         "exit=2\n",
         2},
        {"no memory", "tap F10\n", "--memory-limit 1000",
         "Error: Not enough memory.\n"
         "ZIRKOVAD needs about 300K.\n"
         "Program ZIRKOVAD aborting...\n"
         "exit=3\n",
         3},
        {"just enough memory", "wait 1\ntap F10\n", "--memory-limit 262144", "exit=0\n", 0},
        // The runner stopped the program: no report of an unexpected stop.
        {"script ends in the menu", "wait 40\n", "", "exit=stopped\n", 0},
        {"script ends in a match", "wait 40\ntap F1\nwait 200\n", "", "exit=stopped\n", 0},
        {"empty script", "", "", "exit=stopped\n", 0},
        {"expect-exit met", "tap F10\nexpect-exit\n", "", "exit=0\n", 0},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.script, c.arguments);
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.err, "") << c.name;
    }
}

// The counterpart of the "expect-exit met" case: the output still says exit=stopped, and only the
// status and the message on standard error tell that the expectation was not met.
TEST_F(HeadlessRunner, ExpectExitWhileTheMenuWaitsForeverFails) {
    const Outcome outcome = run("wait 2\nexpect-exit\n");
    EXPECT_EQ(outcome.status, 124);
    EXPECT_EQ(outcome.out, "exit=stopped\n");
    EXPECT_NE(outcome.err.find("expect-exit: the program did not end"), std::string::npos)
        << outcome.err;
}

TEST_F(HeadlessRunner, ScriptErrorsNameTheFileAndLine) {
    const Outcome bad = run("wait 1\n# fine\npress Hyper\n");
    EXPECT_EQ(bad.status, 64);
    EXPECT_EQ(bad.out, "");
    const std::string where = (dir / "script.txt").string() + ":3: unknown key \"Hyper\"";
    EXPECT_NE(bad.err.find(where), std::string::npos) << bad.err;
    // A single line of error: a bad script does not bring up the usage text as bad arguments do.
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing runs on a bad script";

    const Outcome missing =
        runRaw("--script " + (dir / "nope.txt").string() + " --out " + (dir / "out").string());
    EXPECT_EQ(missing.status, 64);
    EXPECT_NE(missing.err.find("cannot read " + (dir / "nope.txt").string()), std::string::npos)
        << missing.err;

    // One endless line: the error names it after its first bytes, escaped, and reading stops.
    const Outcome endless = runRaw("--script /dev/zero --out " + (dir / "out").string());
    // The 78 characters compared next are 62 up to and including the opening quote, then four zero
    // bytes at four characters each.
    EXPECT_EQ(endless.status, 64);
    EXPECT_EQ(
        endless.err.substr(0, 78),
        "zirkovad-headless: /dev/zero:1: line longer than 4096 bytes: \"\\x00\\x00\\x00\\x00");
    EXPECT_EQ(std::count(endless.err.begin(), endless.err.end(), '\n'), 1);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test sits in
// an #if of its own because a preprocessor without __has_feature could not parse the call even
// behind a defined() check.
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

// Scripts are read as they play: one at the bounds, typing for almost all of its week, and one
// of millions of key changes all at once, each stay within about 64 MB at the peak.
TEST_F(HeadlessRunner, ScriptsAtTheBoundsStayWithinAFewMegabytes) {
    if (addressSanitizer) {
        GTEST_SKIP() << "the sanitizer's own bookkeeping outweighs what is measured";
    }
    // With "type " in front a line has 4095 bytes, just under the bound of 4096. Each letter takes
    // one tick, so 2680 lines last 2680 * 4090 = 10,961,200 of the 11,000,000 ticks allowed.
    const std::string letters(4090, 'q');
    {
        // The block around both streams closes them, so everything is written out before the first
        // run.
        std::ofstream typing(dir / "typing.txt");
        for (int line = 0; line < 2680; line++) {
            typing << "type " << letters << "\n";
        }
        std::ofstream presses(dir / "presses.txt");
        // No line waits, so the two million changes all fall on tick 0. Presses and releases
        // alternate, and the last line is a release.
        for (int line = 0; line < 2'000'000; line++) {
            presses << (line % 2 ? "release A\n" : "press A\n");
        }
    }
    for (const char* script : {"typing.txt", "presses.txt"}) {
        const Outcome outcome =
            runRaw("--script " + (dir / script).string() + " --out " + (dir / "out").string());
        EXPECT_EQ(outcome.status, 0) << script << outcome.err;
        EXPECT_EQ(outcome.out, "exit=stopped\n") << script;
        rusage usage{};
        // The value is a high-water mark over every child waited for, so it never falls: the
        // second script is checked against the larger of the two peaks.
        getrusage(RUSAGE_CHILDREN, &usage);  // the largest of the runs so far, in KiB
        EXPECT_LT(usage.ru_maxrss, 64 * 1024) << script;
    }
}

TEST_F(HeadlessRunner, BadArgumentsGiveTheUsage) {
    std::ofstream(dir / "s.txt") << "tap F10\n";
    const std::string script = "--script " + (dir / "s.txt").string();
    const std::string out = " --out " + (dir / "out").string();
    const std::string cases[] = {
        "",
        out,                                                     // no script
        script,                                                  // no out
        script + out + " --seed",                                // no value
        script + out + " --frobnicate 1",                        // unknown option
        script + out + " extra",                                 // stray argument
        script + out + " --seed -3",                             // not a seed
        script + out + " --adapter 70000",                       // out of range
        script + out + " --memory-limit 12k",                    // not a number
        script + out + " --hold LCtrl,Hyper",                    // unknown key
        script + out + " --hold LCtrl,",                         // empty key name
        script + out + " --script " + (dir / "s.txt").string(),  // a second script
        script + out + " --computer red",                        // no such tank
        script + out + " --level hard",                          // a level without the computer
        script + out + " --computer-both=yes",                   // takes no value
    };
    for (const std::string& line : cases) {
        // Uses runRaw because run() would add a valid --script and --out, and some cases are about
        // leaving those out.
        const Outcome outcome = runRaw(line);
        EXPECT_EQ(outcome.status, 64) << line;
        EXPECT_EQ(outcome.out, "") << line;
        EXPECT_NE(outcome.err.find("usage: zirkovad-headless --script FILE --out DIR"),
                  std::string::npos)
            << line;
    }
    // Checked once after all cases: none of them got as far as making the output directory.
    EXPECT_FALSE(fs::exists(dir / "out"));
    // Help that was asked for goes to standard output with status 0, unlike the usage after a
    // mistake.
    const Outcome help = runRaw("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--seed N"), std::string::npos);
}

TEST_F(HeadlessRunner, DumpsGoIntoANewDirectoryAsTextAndPng) {
    const Outcome outcome = run("wait 2\ndump menu\ntap F10\n");
    EXPECT_EQ(outcome.out, "exit=0\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "menu.png"));
    const auto screen = dump("menu");
    EXPECT_EQ(screen.rows, 25);
    EXPECT_FALSE(screen.lowRes);
    EXPECT_FALSE(screen.cursor.has_value());  // parked off the screen
    EXPECT_EQ(screen.text(33, 3, 12), "ZIRKOVAD 2.0");
    EXPECT_EQ(screen.text(31, 24, 16), "(creating world)");
    EXPECT_EQ(screen.attribute(31, 24), 0x01);
}

TEST_F(HeadlessRunner, AnOutDirThatIsAFileIsReported) {
    std::ofstream(dir / "file") << "x";
    std::ofstream(dir / "script.txt") << "tap F10\n";
    const Outcome outcome =
        runRaw("--script " + (dir / "script.txt").string() + " --out " + (dir / "file").string());
    EXPECT_EQ(outcome.status, 73);
    EXPECT_NE(outcome.err.find("cannot create"), std::string::npos) << outcome.err;
}

TEST_F(HeadlessRunner, HeldCtrlAndAltShowTheDiagnosticsFirst) {
    // --hold has the keys down from the start, before the script's first line, which is why the
    // script only releases them. Enter then leaves the diagnostics for the menu.
    const Outcome outcome =
        run("wait 2\ndump diagnostics\nrelease LCtrl\nrelease LAlt\ntap Enter\nwait 2\ndump after\n"
            "tap F10\n",
            "--hold LCtrl,LAlt --memory-limit 300000");
    EXPECT_EQ(outcome.out, "exit=0\n");
    const auto screen = dump("diagnostics");
    // The figure is the --memory-limit given above. Byte 0xB3 is the vertical line of the PC
    // character set and forms the sides of the box.
    EXPECT_EQ(screen.line(0), "\xB3mem= 300000\xB3");
    EXPECT_EQ(screen.line(1), "\xB3video=  9  \xB3");
    EXPECT_EQ(screen.line(2), "\xB3HIT <enter>\xB3");
    EXPECT_EQ(dump("after").text(33, 3, 12), "ZIRKOVAD 2.0");
}

TEST_F(HeadlessRunner, SameSeedAndScriptGiveTheSameDumps) {
    const std::string script =
        "wait 30\ntap F1\nwait 40\ndump play\ntap Esc\nwait 400\n"
        "dump after\ntap F10\n";
    run(script, "--seed 7");
    const std::string first =
        readFile(dir / "out" / "play.txt") + readFile(dir / "out" / "after.txt");
    // Without this a second run that wrote nothing would be compared with the files of the first.
    fs::remove_all(dir / "out");
    run(script, "--seed 7");
    EXPECT_EQ(readFile(dir / "out" / "play.txt") + readFile(dir / "out" / "after.txt"), first);
    // Missing files read as empty strings and would compare equal, so the comparison counts only
    // if there was some text.
    EXPECT_FALSE(first.empty());
}

}  // namespace
