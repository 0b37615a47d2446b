// The command lines of the window and of the headless runner: one reader, so both take the same
// forms and refuse the same mistakes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "apps/common/option_reader.h"
#include "apps/runner/runner_options.h"
#include "apps/window/window_options.h"

namespace {

// Words are cut at whitespace and nowhere else: there is no quoting, so a case cannot hold an
// argument with a space in it, and a run of spaces makes no empty word. An empty line gives no
// words.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// argv as a program gets it, its name first.
struct Argv {
    // The pointers go into the strings of words, so words must be complete before the first
    // c_str() is taken; a string added later could move the others. A copied Argv would still
    // point into the strings of the one it was copied from.
    explicit Argv(const std::string& line) : words(split("program " + line)) {
        for (const std::string& word : words) {
            pointers.push_back(word.c_str());
        }
    }
    // Counts the program name too, so "--seed 5" gives 3. No null pointer follows the last
    // argument, so a reader must stop at argc.
    int argc() const { return static_cast<int>(pointers.size()); }
    const char* const* argv() const { return pointers.data(); }
    std::vector<std::string> words;
    std::vector<const char*> pointers;
};

// One rule for each shape of value, told by the second field: a plain word is a required value,
// brackets make it optional, two words ask for two values and an empty field allows none.
const apps::OptionRule rules[] = {
    {"--seed", "N", "a number"},
    {"--host", "[PORT]", "optional value"},
    {"--join", "HOST[:PORT] CODE", "two values"},
    {"--both", "", "no value"},
    {"--help", "", "help"},
    {"--version", "", "version"},
};

// A row either fails with exactly the message given or is read, and then three of the options are
// compared with what the row expects.
TEST(OptionReader, ReadsBothFormsAndRefusesEachMistakeByName) {
    struct Case {
        // The last three fields default to empty, so a refused row needs just its line and
        // message. In host, "-" stands for the option given without a value, which an empty string
        // could not tell from the option left out.
        std::string line;
        std::string error;  // empty: read
        std::string seed = "", host = "", join = "";
    };
    const Case cases[] = {
        {"--seed 5", "", "5"},
        {"--seed=5", "", "5"},
        {"--seed -2", "", "-2"},  // a negative number is a value
        {"--seed=", "", ""},
        {"--host", "", "", "-"},
        {"--host 4718", "", "", "4718"},
        {"--host=4718 --seed 1", "", "1", "4718"},
        {"--host --seed 1", "", "1", "-"},
        {"--join h:1 CODE", "", "", "", "h:1 CODE"},
        {"--join=h:1 CODE", "", "", "", "h:1 CODE"},
        {"--seed", "--seed needs N"},
        {"--seed --both", "--seed needs N"},
        {"--join", "--join needs HOST[:PORT] and CODE"},
        {"--join h:1", "--join h:1: CODE is missing"},
        {"--join h:1 --both", "--join h:1: CODE is missing"},
        {"--join=h:1", "--join h:1: CODE is missing"},
        {"--seed 1 --seed 1", "--seed given twice"},
        {"--seed=1 --seed 2", "--seed given twice"},
        {"--host --host 1", "--host given twice"},
        {"--both=yes", "--both takes no value"},
        {"--frobnicate", "unknown argument \"--frobnicate\""},
        {"--seed 1 stray", "unknown argument \"stray\""},
        {"-s", "unknown argument \"-s\""},
        {"--help --frobnicate", ""},  // the help ends the reading
        {"-h", ""},
        {"--frobnicate --help", "unknown argument \"--frobnicate\""},
    };
    for (const Case& c : cases) {
        const Argv args(c.line);
        // The reader gets the words after the program name: for "--seed 5" a span of two, starting
        // at argv[1].
        const auto read = apps::readOptions(std::span(args.argv() + 1, args.argc() - 1), rules);
        if (!c.error.empty()) {
            // The alternative is asserted before std::get, which throws on the wrong one. A
            // refused row has no options to compare, so the loop goes on to the next.
            ASSERT_TRUE(std::holds_alternative<apps::OptionError>(read)) << c.line;
            EXPECT_EQ(std::get<apps::OptionError>(read).message, c.error) << c.line;
            continue;
        }
        // What is streamed here is evaluated only when the assertion fails, so std::get does not
        // throw for a row that was read.
        ASSERT_TRUE(std::holds_alternative<apps::GivenOptions>(read))
            << c.line << ": " << std::get<apps::OptionError>(read).message;
        const apps::GivenOptions& given = std::get<apps::GivenOptions>(read);
        // An option left out has the same empty value as "--seed=", so rows without a seed expect
        // "" as well.
        EXPECT_EQ(given.value("--seed"), c.seed) << c.line;
        // has() separates the two empty cases: "--host" alone is present with an empty value and
        // becomes "-", while a line without it gives "".
        EXPECT_EQ(given.has("--host")
                      ? (given.value("--host").empty() ? "-" : given.value("--host"))
                      : "",
                  c.host)
            << c.line;
        // find() gives null for an option left out, so the values are touched only behind that
        // check. Joined with a space, both "--join h:1 CODE" and "--join=h:1 CODE" compare as "h:1
        // CODE".
        const apps::GivenOption* join = given.find("--join");
        EXPECT_EQ(join ? join->values[0] + " " + join->values[1] : "", c.join) << c.line;
    }
}

// The three rules are a short one, one whose help must wrap, and one whose name and value do not
// fit before the help column.
TEST(OptionReader, HelpColumnsLineUpWithinSeventyNineColumns) {
    const apps::OptionRule longRules[] = {
        {"--a", "N", "short"},
        {"--level", "easy|normal|hard",
         "a help long enough to be wrapped over more than one line of the usage, so that "
         "every line but the first starts in the column"},
        {"--a-name-far-too-long-for-the-column", "VALUE", "goes below"},
    };
    const std::string help = apps::optionHelp(longRules);
    std::istringstream in(help);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        EXPECT_LE(line.size(), 79u) << line;
        lines.push_back(line);
    }
    // At least one line for --a, two for the wrapped --level and two for the long name make five.
    // The assertion also guards the indexing below.
    ASSERT_GE(lines.size(), 5u) << help;
    // The column is measured on the first line, not written down as a number, so the layout may
    // choose another width as long as the lines agree with each other.
    const size_t column = lines[0].find("short");
    EXPECT_EQ(lines[1].find("a help"), column) << help;
    // This is the second line of the --level help, so nothing but spaces may stand before the
    // column.
    EXPECT_EQ(lines[2].find_first_not_of(' '), column) << help;
    // Taken from the end, because how many lines the --level help wraps to is left open. A name
    // too wide for its column gets a line of its own, with the help on the line under it.
    EXPECT_EQ(lines[lines.size() - 2], "  --a-name-far-too-long-for-the-column VALUE");
    EXPECT_EQ(lines.back(), std::string(column, ' ') + "goes below");
}

// The same line read by both programs: each reaches the same verdict. The runner's needs its
// script and out directory besides.
TEST(CommandLines, BothProgramsTakeTheSameFormsAndRefuseTheSameMistakes) {
    struct Case {
        std::string line;
        std::string error;  // a part of the message; empty: accepted
    };
    // Rows in pairs show that the order of options does not matter and that a space and an equals
    // sign do the same. --no-port-mapping without --host is refused with one message, but together
    // with --join it has its own.
    const Case cases[] = {
        {"--computer=green", ""},
        {"--computer green --level=hard", ""},
        {"--host=4718", ""},
        {"--host 4718", ""},
        {"--host", ""},
        {"--join 127.0.0.1:4718 K7QM2XPA", ""},
        {"--join=127.0.0.1 K7QM2XPA", ""},
        {"--host --no-port-mapping", ""},
        {"--no-port-mapping --host=4718", ""},
        {"--computer green --computer blue", "--computer given twice"},
        {"--level easy --level hard --computer blue", "--level given twice"},
        {"--host --join 127.0.0.1 K7QM2XPA", "--host and --join: one or the other"},
        {"--join 127.0.0.1", "--join 127.0.0.1: CODE is missing"},
        {"--join", "--join needs HOST[:PORT] and CODE"},
        {"--join 127.0.0.1 NOTACODE!", "is not a join code"},
        {"--host 0", "not a port"},
        {"--host --computer green", "not over the network"},
        {"--level hard", "--level needs --computer"},
        {"--computer red", "green or blue"},
        {"--no-port-mapping", "--no-port-mapping needs --host"},
        {"--no-port-mapping --join 127.0.0.1 K7QM2XPA", "--join asks no router"},
        {"--no-port-mapping --computer green", "--no-port-mapping needs --host"},
        {"--host --no-port-mapping=yes", "--no-port-mapping takes no value"},
        {"--host --no-port-mapping --no-port-mapping", "--no-port-mapping given twice"},
    };
    for (const Case& c : cases) {
        const Argv window(c.line);
        const auto read = window::parseWindowOptions(window.argc(), window.argv());
        // The runner's required options go first, so the row's words still end the command line. A
        // row ending in "--host" or "--join" then meets the same end in both programs.
        const Argv runner("--script s --out o " + c.line);
        const auto parsed = runner::parseArguments(runner.argc(), runner.argv());
        // An accepted row checks only that options came back, not what they hold.
        if (c.error.empty()) {
            EXPECT_TRUE(std::holds_alternative<window::WindowOptions>(read)) << c.line;
            EXPECT_TRUE(std::holds_alternative<runner::RunnerOptions>(parsed)) << c.line;
            continue;
        }
        // A wrong outcome here leaves the whole test, so later rows are not tried; a wrong message
        // below is only recorded and the loop goes on.
        ASSERT_TRUE(std::holds_alternative<window::UsageError>(read)) << c.line;
        EXPECT_NE(std::get<window::UsageError>(read).message.find(c.error), std::string::npos)
            << c.line << ": " << std::get<window::UsageError>(read).message;
        ASSERT_TRUE(std::holds_alternative<runner::UsageError>(parsed)) << c.line;
        EXPECT_NE(std::get<runner::UsageError>(parsed).message.find(c.error), std::string::npos)
            << c.line << ": " << std::get<runner::UsageError>(parsed).message;
    }
}

TEST(CommandLines, TheRunnersOwnCombinationsAreRefused) {
    const std::string base = "--script s --out o ";
    // The base already gives --script and --out, so a row naming either again makes it a
    // duplicate. "h" and "./h" are written differently but name one file, and must be refused like
    // "h" and "h".
    const std::pair<std::string, std::string> cases[] = {
        {"--computer green --computer-both", "--computer and --computer-both: one or the other"},
        {"--frame-hashes h --field-hashes h", "two files, not one"},
        {"--frame-hashes h --field-hashes ./h", "two files, not one"},
        {"--frame-hashes=h --field-hashes=g", ""},
        {"--script t", "--script given twice"},
        {"--out p", "--out given twice"},
    };
    for (const auto& [line, error] : cases) {
        const Argv args(base + line);
        const auto parsed = runner::parseArguments(args.argc(), args.argv());
        if (error.empty()) {
            EXPECT_TRUE(std::holds_alternative<runner::RunnerOptions>(parsed)) << line;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<runner::UsageError>(parsed)) << line;
        EXPECT_NE(std::get<runner::UsageError>(parsed).message.find(error), std::string::npos)
            << line << ": " << std::get<runner::UsageError>(parsed).message;
    }
    // No base here: --version has to end the reading before the unknown argument is seen, and in
    // the runner also before the absent --script and --out are missed.
    const Argv version("--version --frobnicate");
    EXPECT_TRUE(std::holds_alternative<runner::VersionRequested>(
        runner::parseArguments(version.argc(), version.argv())));
    EXPECT_TRUE(std::holds_alternative<window::VersionRequested>(
        window::parseWindowOptions(version.argc(), version.argv())));
}

}  // namespace
