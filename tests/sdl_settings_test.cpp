// The settings file: what it may say, a bad line that defaults its setting alone, the damaged and
// hostile files that must give the defaults with one warning line, and a save that leaves a whole
// file or none, past leftovers and through links, or says what failed and why.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/settings.h"

namespace {

using platform::sdl::loadSettings;
using platform::sdl::parseSettings;
using platform::sdl::saveSettings;
using platform::sdl::Settings;

using platform::OpponentChoice;
using platform::OpponentLevel;

// Spaces around the equals sign, CRLF line ends and a missing last newline are all accepted. A
// setting that the text leaves out keeps its default: volume 100, window {0, 0}, fullscreen off.
TEST(Settings, WhatAFileMaySay) {
    struct Case {
        const char* text;
        Settings expected;
    };
    const Case cases[] = {
        {"", Settings{}},
        {"# nothing but a comment\n\n", Settings{}},
        {"volume = 40\n", Settings{40, {0, 0}, false, {}}},
        {"volume=0\nwindow=1280x960\nfullscreen=yes", Settings{0, {1280, 960}, true, {}}},
        {"  window = 1001x777  \r\nfullscreen = no\r\n", Settings{100, {1001, 777}, false, {}}},
        {"opponent = blue hard\n", Settings{100, {0, 0}, false, {1, OpponentLevel::hard}}},
        {"opponent = player\n", Settings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseSettings(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->settings, c.expected);
        EXPECT_EQ(parsed->badLines, 0);
    }
    const Settings some{70, {1920, 1440}, true, {2, OpponentLevel::easy}};
    EXPECT_EQ(parseSettings(platform::sdl::formatSettings(some))->settings, some);
    // The defaults must survive the round trip too, including the window {0, 0}, although a size
    // as small as 100x100 is refused when read.
    EXPECT_EQ(parseSettings(platform::sdl::formatSettings(Settings{}))->settings, Settings{});
}

// A bad line leaves its setting at the default and the other lines as they say.
TEST(Settings, ABadLineDefaultsOnlyItsSetting) {
    // The number of the first bad line starts at 1 and counts comments and blank lines as well.
    struct Case {
        std::string text;
        int firstBad;
        Settings expected;
    };
    const Settings others{30, {1001, 777}, true, {}};
    const std::string rest = "volume = 30\nwindow = 1001x777\nfullscreen = yes\n";
    // Volumes run from 0 to 100 in steps of ten, so 45 is as bad as 101. A number has to fill its
    // whole value: the letter O in 4O, a third part in a window size or a missing half spoils the
    // line.
    const Case cases[] = {
        {"volume = 101\n" + rest.substr(12), 1, Settings{100, {1001, 777}, true, {}}},
        {"volume = 45\n" + rest.substr(12), 1, Settings{100, {1001, 777}, true, {}}},
        {"volume = -10\n", 1, Settings{}},
        {"volume = 4O\n", 1, Settings{}},
        {"volume = 99999999999999999999\n", 1, Settings{}},
        {"volume =\n", 1, Settings{}},
        {rest + "volume = 50\n", 4, others},  // twice: the first stays
        {"volume = 30\nwindow = 1280\nfullscreen = yes\n", 2, Settings{30, {0, 0}, true, {}}},
        {"window = 1280x\n", 1, Settings{}},
        {"window = x960\n", 1, Settings{}},
        {"window = 100x100\n", 1, Settings{}},  // below the smallest window
        {"window = 99999x960\n", 1, Settings{}},
        {"window = 1280x960x3\n", 1, Settings{}},
        {"window = -1280x960\n", 1, Settings{}},
        {rest.substr(0, 30) + "fullscreen = 1\n", 3, Settings{30, {1001, 777}, false, {}}},
        {"fullscreen = YES\n", 1, Settings{}},
        {rest + "opponent = red easy\n", 4, others},
        {"# a comment\n\ncolour = red\n" + rest, 3, others},  // a name we do not know
        {"just words\n" + rest, 1, others},
        {"\xff\xfe\n" + rest, 1, others},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto parsed = parseSettings(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->settings, c.expected);
        EXPECT_EQ(parsed->badLines, 1);
        EXPECT_EQ(parsed->firstBadLine, c.firstBad);
    }
    // Both values are out of line with their settings, and each bad line is counted, not just the
    // first.
    EXPECT_EQ(parseSettings("volume = 1\nwindow = 2\n")->badLines, 2);
    // No settings file at all.
    EXPECT_FALSE(parseSettings(std::string("volume = 40\0\n", 14)));
    // The text holds one good line and one comment, 5012 bytes in all, and still gives no result:
    // the length alone is enough to refuse it.
    EXPECT_FALSE(parseSettings("volume = 40\n" + std::string(5000, '#')));
}

// Gives each test its own temporary directory and a stream that collects the warnings. The
// settings' folder is not made here, so a test either calls write() or lets saveSettings() make
// it.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp replaces the X characters in
        // place.
        char pattern[] = "/tmp/zirkovad-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/zirkovad/settings";
        // The stream has no name to clean up and gathers the warnings of the whole test, so tests
        // that look at a single call compare before and after.
        warnings = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(warnings);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Counts the warning lines since the start of the test. It reads the stream from the
    // beginning.
    int warningLines() {
        std::fflush(warnings);
        std::rewind(warnings);
        int lines = 0;
        for (int c; (c = std::fgetc(warnings)) != EOF;) {
            lines += c == '\n';
        }
        // Back to the end, so that the next warning is appended; C also requires a reposition
        // between reading and writing the same stream.
        std::fseek(warnings, 0, SEEK_END);
        return lines;
    }
    std::string warningText() {
        std::fflush(warnings);
        std::rewind(warnings);
        std::string text;
        for (int c; (c = std::fgetc(warnings)) != EOF;) {
            text += static_cast<char>(c);
        }
        std::fseek(warnings, 0, SEEK_END);
        return text;
    }
    // The names in the settings' folder, one a line.
    std::string listing() {
        // A folder that cannot be opened gives an empty string, just like an empty one.
        std::string names;
        if (DIR* folder = opendir((dir + "/zirkovad").c_str())) {
            std::vector<std::string> all;
            while (const dirent* entry = readdir(folder)) {
                // Leaves out the entries for the folder itself and its parent, along with any
                // other name that starts with a dot.
                if (entry->d_name[0] != '.') {
                    all.push_back(entry->d_name);
                }
            }
            closedir(folder);
            // readdir promises no order, and the result is compared as text.
            std::sort(all.begin(), all.end());
            for (const std::string& name : all) {
                names += name + "\n";
            }
        }
        return names;
    }
    void write(const std::string& text) {
        // Fails without harm if the folder is already there; the stream below then replaces the
        // old contents and is closed at the end of its statement.
        mkdir((dir + "/zirkovad").c_str(), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string dir, path;
    std::FILE* warnings = nullptr;
};

TEST_F(SettingsFile, SavedIsLoadedAndNoFileIsNoWarning) {
    EXPECT_EQ(loadSettings(path, warnings), Settings{});
    EXPECT_EQ(warningLines(), 0);
    const Settings some{30, {1280, 960}, true, {1, OpponentLevel::normal}};
    ASSERT_TRUE(saveSettings(path, some, warnings));  // the directory is made on the way
    EXPECT_EQ(loadSettings(path, warnings), some);
    EXPECT_EQ(warningLines(), 0);
    EXPECT_EQ(listing(), "settings\n");  // nothing left beside it
}

TEST_F(SettingsFile, ABadLineIsNamedOnceAndTheNextSaveKeepsTheRest) {
    write("volume = 55\nwindow = 1001x777\nopponent = green hard\nfullscreen = \x1b[2J\n");
    Settings loaded = loadSettings(path, warnings);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(loaded, (Settings{100, {1001, 777}, false, {2, OpponentLevel::hard}}));
    EXPECT_EQ(warningText(), "zirkovad: settings file " + path +
                                 ": line 1 \"volume = 55\" (and 1 more) is no setting; that "
                                 "setting has its default, the others are kept\n");
    loaded.volume = 60;
    ASSERT_TRUE(saveSettings(path, loaded, warnings));
    EXPECT_EQ(loadSettings(path, warnings), loaded);
    // Still the one line from the first load: the save wrote only valid settings, so the second
    // load had nothing to complain about.
    EXPECT_EQ(warningLines(), 1);
}

TEST_F(SettingsFile, DamagedOrHostileFilesGiveTheDefaultsAndOneLine) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so whatever a case
        // needs has to come in through the parameters.
        void (*make)(const std::string& dir, const std::string& path);
    };
    // The endless file and the pipe test the loader's patience: it has to stop reading /dev/zero
    // at some limit, and opening a pipe without a writer must not block, or the test would hang.
    const Case cases[] = {
        {"damaged", [](const std::string&,
                       const std::string& path) { std::ofstream(path) << "volume = loud\n"; }},
        {"endless", [](const std::string&,
                       const std::string& path) { (void)symlink("/dev/zero", path.c_str()); }},
        {"a pipe nobody writes",
         [](const std::string&, const std::string& path) { mkfifo(path.c_str(), 0600); }},
        {"a directory",
         [](const std::string&, const std::string& path) { mkdir(path.c_str(), 0700); }},
        {"too long",
         [](const std::string&, const std::string& path) {
             // A good line followed by a mebibyte of empty lines. The volume of 40 must not be
             // taken, since the length rules out the whole file.
             std::ofstream(path) << "volume = 40\n" << std::string(1 << 20, '\n');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a link, a pipe or a directory under the settings' name, so
        // each case starts with a new folder.
        std::system(("rm -rf '" + dir + "/zirkovad'").c_str());
        mkdir((dir + "/zirkovad").c_str(), 0700);
        c.make(dir, path);
        const int before = warningLines();
        EXPECT_EQ(loadSettings(path, warnings), Settings{});
        EXPECT_EQ(warningLines() - before, 1);
    }
}

// What stands in the way of a save: it is made past whatever can be passed, else one line names
// the file or folder that failed and why, and the old file stays whole.
TEST_F(SettingsFile, ASaveGoesPastLeftoversAndSaysWhatFailedAndWhy) {
    // Permission bits do not hold root back, so the read-only cases could not fail as expected and
    // are skipped below.
    const bool root = geteuid() == 0;  // root writes into read-only folders
    struct Case {
        const char* what;
        // Puts the obstacle in place and returns the reason the warning should give, without the
        // common prefix and the newline. It is empty where the save should succeed.
        std::string (*make)(const std::string& dir, const std::string& path);  // what it says
        bool saved;
    };
    const Case cases[] = {
        {"a leftover directory settings.new",
         [](const std::string&, const std::string& path) {
             mkdir((path + ".new").c_str(), 0700);
             return std::string();
         },
         true},
        {"a leftover link settings.new",
         [](const std::string& dir, const std::string& path) {
             // A save that wrote through the leftover link would overwrite this file; its text is
             // checked after each case in which it exists.
             std::ofstream(dir + "/other") << "not ours\n";
             (void)symlink((dir + "/other").c_str(), (path + ".new").c_str());
             return std::string();
         },
         true},
        {"a directory where the file goes",
         [](const std::string&, const std::string& path) {
             // The old settings file has to go first, or mkdir could not take its name.
             std::remove(path.c_str());
             mkdir(path.c_str(), 0700);
             return "cannot replace " + path + ": Is a directory";
         },
         false},
        {"a file where the folder goes",
         [](const std::string& dir, const std::string&) {
             // The name exists but is no folder, so the expected message is about making a new
             // file inside it and not about making the folder.
             std::system(("rm -rf '" + dir + "/zirkovad'").c_str());
             std::ofstream(dir + "/zirkovad") << "\n";
             return "cannot make a new file in " + dir + "/zirkovad: Not a directory";
         },
         false},
        {"a link to nowhere",
         [](const std::string& dir, const std::string& path) {
             // A link whose target's folder is missing is reported; it is not replaced by a plain
             // file.
             std::remove(path.c_str());
             (void)symlink((dir + "/missing/settings").c_str(), path.c_str());
             return "cannot follow the link " + path + ": No such file or directory";
         },
         false},
        {"a read-only folder",
         [](const std::string& dir, const std::string&) {
             // With 0500 the folder can be listed and entered, but no file can be created in it.
             chmod((dir + "/zirkovad").c_str(), 0500);
             return "cannot make a new file in " + dir + "/zirkovad: Permission denied";
         },
         false},
        {"a read-only folder above a missing one",
         [](const std::string& dir, const std::string&) {
             // The folder is removed before its parent loses write permission, since removing an
             // entry needs that permission too.
             std::system(("rm -rf '" + dir + "/zirkovad'").c_str());
             chmod(dir.c_str(), 0500);
             return "cannot make the folder " + dir + "/zirkovad: Permission denied";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have taken write permission away, and without it the cleaning below
        // would fail. The asterisk stands outside the quotes so that the shell expands it.
        chmod(dir.c_str(), 0700);
        std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'/*").c_str());
        // Each case starts with an older file, whose volume of 20 differs from both the 80 being
        // saved and the default of 100.
        write("volume = 20\n");
        const std::string says = c.make(dir, path);
        if (root && std::string(c.what).find("read-only") != std::string::npos) {
            continue;
        }
        // Taken after the obstacle is in place, so that cutting off this much leaves just what the
        // save itself says.
        const std::string before = warningText();
        EXPECT_EQ(saveSettings(path, Settings{80, {0, 0}, false, {}}, warnings), c.saved);
        const std::string said = warningText().substr(before.size());
        if (c.saved) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(loadSettings(path, warnings).volume, 80);
        } else {
            EXPECT_EQ(said, "zirkovad: the settings are not saved: " + says + "\n");
        }
        // Lets the listing below and the final removal work after a read-only case. The second
        // call may find no folder, which does no harm.
        chmod(dir.c_str(), 0700);
        chmod((dir + "/zirkovad").c_str(), 0700);
        // No new file of ours left behind, and what a leftover link points to is not touched.
        std::string names = listing();
        // Takes out the entry for the planted leftover, 13 characters with its newline. The
        // settings file itself has no dot after its name, so a remaining "settings." means a stray
        // file.
        if (const size_t at = names.find("settings.new\n"); at != std::string::npos) {
            names.erase(at, 13);
        }
        EXPECT_EQ(names.find("settings."), std::string::npos) << names;
        if (std::ifstream other(dir + "/other"); other.is_open()) {
            std::string line;
            std::getline(other, line);
            EXPECT_EQ(line, "not ours");
        }
    }
    // Nowhere to keep them at all.
    EXPECT_FALSE(saveSettings("", Settings{}, warnings));
}

// A user may keep the real file elsewhere and link to it. The save has to change that file and
// leave the link a link.
TEST_F(SettingsFile, ALinkedFileIsWrittenThroughToItsTarget) {
    mkdir((dir + "/dotfiles").c_str(), 0700);
    std::ofstream(dir + "/dotfiles/zirkovad") << "volume = 20\n";
    mkdir((dir + "/zirkovad").c_str(), 0700);
    ASSERT_EQ(symlink((dir + "/dotfiles/zirkovad").c_str(), path.c_str()), 0);
    ASSERT_TRUE(saveSettings(path, Settings{80, {0, 0}, false, {}}, warnings));
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and describe the target.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // Reads the target by its own name, so the new volume cannot come from a file put in the
    // link's place.
    EXPECT_EQ(loadSettings(dir + "/dotfiles/zirkovad", warnings).volume, 80);
    EXPECT_EQ(warningLines(), 0);
}

// An absolute XDG_CONFIG_HOME comes first, then .config under HOME.
TEST(Settings, PathFollowsTheConfigurationDirectory) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    EXPECT_EQ(platform::sdl::settingsPath(), "/elsewhere/config/zirkovad/settings");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // to be ignored, as the standard says
    EXPECT_EQ(platform::sdl::settingsPath(), "/home/someone/.config/zirkovad/settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::sdl::settingsPath(), "/home/someone/.config/zirkovad/settings");
    // With neither variable set there is no place for the file, and the path is empty;
    // saveSettings() returns false for such a path.
    unsetenv("HOME");
    EXPECT_EQ(platform::sdl::settingsPath(), "");
}

}  // namespace
