/*
 * Turns the window's settings into a small text file and back. Reading goes from loadSettings,
 * which takes the bytes, to parseSettings, which splits them into lines, and on to parseLine,
 * which checks one value and stores it. Writing goes from formatSettings to a temporary file that
 * saveSettings renames into place. Nothing here throws on bad input or keeps state between calls:
 * a problem costs a default or a false result, and a warning where a stream was given. The names
 * that formatSettings writes must stay the ones parseLine knows.
 */
#include "platform/sdl/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/quoted_text.h"

namespace platform::sdl {

namespace {

// Far more than the settings take; a longer file is not ours.
constexpr size_t longestFile = 4096;

// The carriage return is dropped only at the end, so a file with CR LF line ends reads like any
// other. The result is a view into the caller's text and lives no longer than it.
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
    // from_chars stops quietly at the first character that is no digit, so the end must be
    // compared too: "80%" would otherwise pass as 80. A number too large for an int comes back as
    // an error.
    if (s.empty() || error != std::errc{} || end != s.data() + s.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

// Each branch checks the whole value before it assigns, so false means the settings are untouched.
// A new setting needs a branch here, an entry in names and a line in formatSettings.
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
        // For "800x600" the x is at 3, which gives "800" and "600". Only the outside of the value
        // was trimmed, so "800 x 600" is refused. Both numbers must be good before either is
        // stored.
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
    if (name == "opponent") {
        const std::optional<OpponentChoice> opponent = opponentFromSetting(value);
        if (!opponent) {
            return false;
        }
        settings.opponent = *opponent;
        return true;
    }
    return false;
}

// The place of a name in this table is also its place in the seen flags of parseSettings. A name
// that is not here counts as a bad line, even if parseLine would take it.
constexpr std::string_view names[] = {"volume", "window", "fullscreen", "opponent"};

// For a file that is given up as a whole. Single bad lines get their own message in loadSettings,
// because there the other settings survive.
void warn(std::FILE* warnings, const std::string& path, const char* what) {
    if (warnings != nullptr) {
        std::fprintf(warnings, "zirkovad: settings file %s %s; using the defaults\n", path.c_str(),
                     what);
    }
}

void warnCannotSave(std::FILE* warnings, const std::string& what, const std::string& file,
                    int error) {
    if (warnings != nullptr) {
        std::fprintf(warnings, "zirkovad: the settings are not saved: %s %s: %s\n", what.c_str(),
                     file.c_str(), std::strerror(error));
    }
}

// A file directly under the root has its slash at 0, where the plain substr would give an empty
// name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folders on the way to `file`, as far as they are missing; the errno of the first that
// could not be made, or 0.
int makeFolders(const std::string& file, std::string& failed) {
    // The search starts at 1 to pass over the root's slash. "/a/b/settings" tries "/a" and then
    // "/a/b"; the last part has no slash after it and is never made a folder. A folder that exists
    // already is no error.
    for (size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            failed = folder;
            return errno;
        }
    }
    return 0;
}

// A write may take only part of the text, so the loop goes on from what is done. On false, errno
// tells the caller why.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write of nothing sets no errno, and the caller's message would show an
                // unrelated one.
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<ReadSettings> parseSettings(std::string_view text) {
    if (text.size() > longestFile || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    ReadSettings read;
    bool seen[std::size(names)] = {};
    // The count includes blank lines and comments, so the reported number is the one a text editor
    // shows.
    for (int number = 1; !text.empty(); number++) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without the case for a missing line end, end + 1 would wrap round to 0 and the last line
        // would be read for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t equals = line.find('=');
        const std::string_view name =
            equals == std::string_view::npos ? line : trimmed(line.substr(0, equals));
        const auto known = std::find(std::begin(names), std::end(names), name);
        const size_t which = static_cast<size_t>(known - std::begin(names));
        // The order of these tests matters. An unknown name has an index one past the seen flags,
        // so it must be ruled out first, and a repeated name must be stopped before parseLine
        // overwrites the first value. Only a good line sets its flag: after "volume = 500" a later
        // "volume = 50" still counts.
        if (equals != std::string_view::npos && known != std::end(names) && !seen[which] &&
            parseLine(name, trimmed(line.substr(equals + 1)), read.settings)) {
            seen[which] = true;
            continue;
        }
        if (read.badLines++ == 0) {
            read.firstBadLine = number;
            read.firstBadText = line;
        }
    }
    return read;
}

std::string formatSettings(const Settings& settings) {
    std::string text = "# ZIRKOVAD's window settings, rewritten whenever they change\n";
    text += "volume = " + std::to_string(settings.volume) + "\n";
    // A size of 0 x 0 is left out, so the next read keeps that default.
    if (settings.window.w > 0 && settings.window.h > 0) {
        text += "window = " + std::to_string(settings.window.w) + "x" +
                std::to_string(settings.window.h) + "\n";
    }
    text += std::string("fullscreen = ") + (settings.fullScreen ? "yes" : "no") + "\n";
    text += "opponent = " + opponentSetting(settings.opponent) + "\n";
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
        // A missing file is the normal state before the first save and gives no warning.
        if (errno != ENOENT) {
            warn(warnings, path, (std::string("cannot be read: ") + std::strerror(errno)).c_str());
        }
        return {};
    }
    struct stat info {};
    std::string text;
    // The open descriptor is examined, not the path, so the file checked is the file read.
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        // One byte more than allowed: a file that is too long fills the buffer, the loop ends
        // there, and parseSettings refuses the 4097 bytes by their size.
        char buffer[longestFile + 1];
        size_t got = 0;
        for (;;) {
            const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // Zero is the end of the file; a negative result is a failed read, reported below
                // as not readable.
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
    const std::optional<ReadSettings> read = regular ? parseSettings(text) : std::nullopt;
    if (!read) {
        warn(warnings, path, regular ? "is damaged" : "is not a readable file");
        return {};
    }
    if (read->badLines > 0 && warnings != nullptr) {
        const std::string more =
            read->badLines > 1 ? " (and " + std::to_string(read->badLines - 1) + " more)" : "";
        std::fprintf(warnings,
                     "zirkovad: settings file %s: line %d %s%s is no setting; that setting has its "
                     "default, the others are kept\n",
                     path.c_str(), read->firstBadLine, quoted(read->firstBadText).c_str(),
                     more.c_str());
    }
    return read->settings;
}

bool saveSettings(const std::string& path, const Settings& settings, std::FILE* warnings) {
    // No known place for the file: false, without a warning.
    if (path.empty()) {
        return false;
    }
    // A link (to where the player keeps such files) stays a link: its target is replaced.
    std::string target = path;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // realpath needs the target to exist, so a dangling link ends in a warning. The name it
        // returns is allocated and must be freed.
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            warnCannotSave(warnings, "cannot follow the link", path, errno);
            return false;
        }
        target = real;
        std::free(real);
    }
    std::string folder;
    if (const int error = makeFolders(target, folder); error != 0) {
        warnCannotSave(warnings, "cannot make the folder", folder, error);
        return false;
    }
    // A name of its own each time: a leftover of an earlier run, whatever it is, is in no way.
    std::string temporary = target + ".XXXXXX";
    // mkostemp puts the real name in place of the X's, so from here on temporary is the name to
    // rename or unlink. It lies beside the target because a rename cannot cross file systems.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        warnCannotSave(warnings, "cannot make a new file in", folderOf(target), errno);
        return false;
    }
    // As the old file was, or as a new file would be.
    mode_t mode = 0644;
    if (stat(target.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 027,
        // 0644 becomes 0640.
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    const std::string text = formatSettings(settings);
    // mkostemp makes the file private to the user, hence the fchmod. The fsync comes before the
    // rename, so that the new name does not reach the disk ahead of the contents.
    bool written = fchmod(fd, mode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    // Kept now, since close and unlink may change errno. A failure of close counts only if nothing
    // failed before it.
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        warnCannotSave(warnings, "cannot write", temporary, error);
        return false;
    }
    // Until this succeeds the old file is untouched; a failure removes just the temporary one.
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        warnCannotSave(warnings, "cannot replace", target, error);
        return false;
    }
    return true;
}

}  // namespace platform::sdl
