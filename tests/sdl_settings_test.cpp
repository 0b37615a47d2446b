// The settings file: what it may say, the damaged and hostile files that must give the defaults
// with one warning line, and a save that leaves a whole file or none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sdl/settings.h"

namespace {

using platform::sdl::loadSettings;
using platform::sdl::parseSettings;
using platform::sdl::saveSettings;
using platform::sdl::Settings;

TEST(Settings, WhatAFileMaySay) {
    struct Case {
        const char* text;
        Settings expected;
    };
    const Case cases[] = {
        {"", Settings{}},
        {"# nothing but a comment\n\n", Settings{}},
        {"volume = 40\n", Settings{40, {0, 0}, false}},
        {"volume=0\nwindow=1280x960\nfullscreen=yes", Settings{0, {1280, 960}, true}},
        {"  window = 1001x777  \r\nfullscreen = no\r\n", Settings{100, {1001, 777}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseSettings(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.expected);
    }
    const Settings some{70, {1920, 1440}, true};
    EXPECT_EQ(parseSettings(platform::sdl::formatSettings(some)), some);
    EXPECT_EQ(parseSettings(platform::sdl::formatSettings(Settings{})), Settings{});
}

TEST(Settings, DamagedTextGivesNothing) {
    const std::string damaged[] = {
        "volume = 101\n",
        "volume = -10\n",
        "volume = 45\n",  // not a step
        "volume = 4O\n",
        "volume = 99999999999999999999\n",
        "volume =\n",
        "volume = 40\nvolume = 50\n",  // twice
        "window = 1280\n",
        "window = 1280x\n",
        "window = x960\n",
        "window = 100x100\n",  // below the smallest window
        "window = 99999x960\n",
        "window = 1280x960x3\n",
        "window = -1280x960\n",
        "fullscreen = 1\n",
        "fullscreen = YES\n",
        "colour = red\n",  // a name we do not know
        "just words\n",
        std::string("volume = 40\0\n", 14),
        "volume = 40\n" + std::string(5000, '#'),
        "\xff\xfe\x00v\x00o",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_FALSE(parseSettings(text).has_value());
    }
}

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zirkovad-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/zirkovad/settings";
        warnings = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(warnings);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    int warningLines() {
        std::fflush(warnings);
        std::rewind(warnings);
        int lines = 0;
        for (int c; (c = std::fgetc(warnings)) != EOF;) {
            lines += c == '\n';
        }
        std::fseek(warnings, 0, SEEK_END);
        return lines;
    }
    void write(const std::string& text) {
        mkdir((dir + "/zirkovad").c_str(), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string dir, path;
    std::FILE* warnings = nullptr;
};

TEST_F(SettingsFile, SavedIsLoadedAndNoFileIsNoWarning) {
    EXPECT_EQ(loadSettings(path, warnings), Settings{});
    EXPECT_EQ(warningLines(), 0);
    const Settings some{30, {1280, 960}, true};
    ASSERT_TRUE(saveSettings(path, some, warnings));  // the directory is made on the way
    EXPECT_EQ(loadSettings(path, warnings), some);
    EXPECT_EQ(warningLines(), 0);
    EXPECT_NE(access((path + ".new").c_str(), F_OK), 0);  // nothing left beside it
}

TEST_F(SettingsFile, DamagedOrHostileFilesGiveTheDefaultsAndOneLine) {
    struct Case {
        const char* what;
        void (*make)(const std::string& dir, const std::string& path);
    };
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
             std::ofstream(path) << "volume = 40\n" << std::string(1 << 20, '\n');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + dir + "/zirkovad'").c_str());
        mkdir((dir + "/zirkovad").c_str(), 0700);
        c.make(dir, path);
        const int before = warningLines();
        EXPECT_EQ(loadSettings(path, warnings), Settings{});
        EXPECT_EQ(warningLines() - before, 1);
    }
}

TEST_F(SettingsFile, ASaveThatCannotBeMadeSaysSoAndKeepsTheOldFile) {
    write("volume = 20\n");
    // The new file cannot be renamed over a directory: the old file stays, whole.
    mkdir((path + ".new").c_str(), 0700);
    EXPECT_FALSE(saveSettings(path, Settings{80, {0, 0}, false}, warnings));
    EXPECT_EQ(warningLines(), 1);
    EXPECT_EQ(loadSettings(path, warnings).volume, 20);
    // Nowhere to keep them at all.
    EXPECT_FALSE(saveSettings("", Settings{}, warnings));
}

TEST(Settings, PathFollowsTheConfigurationDirectory) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    EXPECT_EQ(platform::sdl::settingsPath(), "/elsewhere/config/zirkovad/settings");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // to be ignored, as the standard says
    EXPECT_EQ(platform::sdl::settingsPath(), "/home/someone/.config/zirkovad/settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::sdl::settingsPath(), "/home/someone/.config/zirkovad/settings");
    unsetenv("HOME");
    EXPECT_EQ(platform::sdl::settingsPath(), "");
}

}  // namespace
