#include "platform/sdl/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform::sdl {

namespace {

// Far more than the settings take; a longer file is not ours.
constexpr size_t longestFile = 4096;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// A whole decimal number within [low, high], nothing else.
std::optional<int> number(std::string_view s, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc{} || end != s.data() + s.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

bool parseLine(std::string_view name, std::string_view value, Settings& settings) {
    if (name == "volume") {
        const auto v = number(value, 0, 100);
        if (!v || !validVolume(*v)) {
            return false;
        }
        settings.volume = *v;
        return true;
    }
    if (name == "window") {
        const size_t x = value.find('x');
        if (x == std::string_view::npos) {
            return false;
        }
        const auto w = number(value.substr(0, x), smallestWindow.w, 16384);
        const auto h = number(value.substr(x + 1), smallestWindow.h, 16384);
        if (!w || !h) {
            return false;
        }
        settings.window = {*w, *h};
        return true;
    }
    if (name == "fullscreen") {
        if (value != "yes" && value != "no") {
            return false;
        }
        settings.fullScreen = value == "yes";
        return true;
    }
    return false;
}

void warn(std::FILE* warnings, const std::string& path, const char* what) {
    if (warnings != nullptr) {
        std::fprintf(warnings, "zirkovad: settings file %s %s; using the defaults\n", path.c_str(),
                     what);
    }
}

}  // namespace

std::optional<Settings> parseSettings(std::string_view text) {
    if (text.size() > longestFile || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    Settings settings;
    bool seen[3] = {false, false, false};
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        const int which = name == "volume"       ? 0
                          : name == "window"     ? 1
                          : name == "fullscreen" ? 2
                                                 : -1;
        if (which < 0 || seen[which] ||
            !parseLine(name, trimmed(line.substr(equals + 1)), settings)) {
            return std::nullopt;
        }
        seen[which] = true;
    }
    return settings;
}

std::string formatSettings(const Settings& settings) {
    std::string text = "# ZIRKOVAD's window settings, rewritten whenever they change\n";
    text += "volume = " + std::to_string(settings.volume) + "\n";
    if (settings.window.w > 0 && settings.window.h > 0) {
        text += "window = " + std::to_string(settings.window.w) + "x" +
                std::to_string(settings.window.h) + "\n";
    }
    text += std::string("fullscreen = ") + (settings.fullScreen ? "yes" : "no") + "\n";
    return text;
}

std::string settingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {  // a relative one is to be ignored
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return {};
        }
        base = std::string(home) + "/.config";
    }
    return base + "/zirkovad/settings";
}

Settings loadSettings(const std::string& path, std::FILE* warnings) {
    if (path.empty()) {
        return {};
    }
    // Not blocking on a pipe, nor reading a device: only a regular file is taken.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) {
            warn(warnings, path, (std::string("cannot be read: ") + std::strerror(errno)).c_str());
        }
        return {};
    }
    struct stat info {};
    std::string text;
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        char buffer[longestFile + 1];
        size_t got = 0;
        for (;;) {
            const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                regular = n == 0;
                break;
            }
            got += static_cast<size_t>(n);
            if (got == sizeof buffer) {
                break;
            }
        }
        text.assign(buffer, got);
    }
    close(fd);
    const std::optional<Settings> settings = regular ? parseSettings(text) : std::nullopt;
    if (!settings) {
        warn(warnings, path, regular ? "is damaged" : "is not a readable file");
        return {};
    }
    return *settings;
}

bool saveSettings(const std::string& path, const Settings& settings, std::FILE* warnings) {
    if (path.empty()) {
        return false;
    }
    // The directories on the way, as far as they are missing.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    const std::string temporary = path + ".new";
    const std::string text = formatSettings(settings);
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool written = fd >= 0;
    if (written) {
        size_t done = 0;
        while (written && done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            written = n > 0 || (n < 0 && errno == EINTR);
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        written = fsync(fd) == 0 && written;
        written = close(fd) == 0 && written;
    }
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        if (fd >= 0) {
            unlink(temporary.c_str());
        }
        if (warnings != nullptr) {
            std::fprintf(warnings, "zirkovad: cannot save the settings in %s: %s\n", path.c_str(),
                         std::strerror(error));
        }
        return false;
    }
    return true;
}

}  // namespace platform::sdl
