// The game: the SDL backend under the emulated PC, and the exit report on the terminal (and in a
// message box when the game was started from the desktop).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard/pad_layout.h"
#include "opponent/choice.h"
#include "platform/pc.h"
#include "platform/random.h"
#include "platform/sdl/report_box.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/termination.h"
#include "screen/tank_icon.h"
#include "shell/entry.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZIRKOVAD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIRKOVAD_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZIRKOVAD_ADDRESS_SANITIZER
#define ZIRKOVAD_ADDRESS_SANITIZER 0
#endif

namespace {

volatile sig_atomic_t reportStarted = 0;
bool colourTerminal = false;

// The code-1 report, ready before anything can go wrong, for the fatal-signal handler.
char fatalReport[256];
size_t fatalReportLength = 0;

// ANSI colour for a console colour (the PC orders its colours blue, green, red; ANSI the reverse).
std::string ansiColour(uint8_t colour) {
    static constexpr int ansiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (colour == 7) {
        return "\033[0m";
    }
    const int base = colour >= 8 ? 90 : 30;
    return "\033[" + std::to_string(base + ansiOf[colour & 7]) + "m";
}

std::string reportText(const std::vector<shell::ReportLine>& lines) {
    std::string text;
    for (const shell::ReportLine& line : lines) {
        text += colourTerminal ? ansiColour(line.colour) + line.text : line.text;
        text += '\n';
    }
    if (colourTerminal && !lines.empty()) {
        text += "\033[0m";
    }
    return text;
}

void writeAll(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, length);
        if (written <= 0) {
            return;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
}

// A crash, or a second request to stop while the first is still being served: the report the
// program would have written, then out at once. Only async-signal-safe calls here.
void fatalSignal(int) {
    if (!reportStarted) {
        reportStarted = 1;
        writeAll(fatalReport, fatalReportLength);
    }
    _exit(1);
}

void terminationSignal(int signal) {
    if (platform::sdl::terminationRequested()) {
        fatalSignal(signal);
    }
    platform::sdl::requestTermination();
}

void installSignalHandlers() {
    colourTerminal = isatty(STDOUT_FILENO) != 0;
    const std::string report =
        reportText({{"Error: (unexpected error)", 12}, {"Program ZIRKOVAD aborting...", 4}});
    fatalReportLength = std::min(report.size(), sizeof fatalReport);
    std::memcpy(fatalReport, report.data(), fatalReportLength);

    struct sigaction stop {};
    stop.sa_handler = terminationSignal;
    sigemptyset(&stop.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &stop, nullptr);
    }
#if !ZIRKOVAD_ADDRESS_SANITIZER
    // The sanitizers report crashes better themselves. A stack of its own lets the handler run
    // even when the crash is a stack overflow.
    static char alternateStack[65536];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = fatalSignal;
    fatal.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&fatal.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) {
        sigaction(signal, &fatal, nullptr);
    }
#endif
}

constexpr int exitUsage = 64;

std::string usage() {
    return "usage: zirkovad [--computer green|blue [--level easy|normal|hard]]\n" +
           opponent::computerUsage(false);
}

// The command line: nothing, or the tank the computer plays and how well.
std::optional<opponent::ComputerChoice> parseArguments(int argc, char** argv, bool& help) {
    opponent::ComputerChoice choice;
    for (int i = 1; i < argc; i++) {
        std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            help = true;
            return choice;
        }
        std::optional<std::string_view> value;
        if (const size_t equals = option.find('='); equals != std::string_view::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        if (!opponent::isComputerOption(option, false)) {
            std::fprintf(stderr, "zirkovad: unknown argument \"%s\"\n%s", argv[i], usage().c_str());
            return std::nullopt;
        }
        if (!value && i + 1 >= argc) {
            std::fprintf(stderr, "zirkovad: %s needs a value\n%s", argv[i], usage().c_str());
            return std::nullopt;
        }
        const std::string_view argument = value ? *value : std::string_view(argv[++i]);
        if (const std::optional<std::string> error =
                opponent::applyComputerOption(choice, option, argument)) {
            std::fprintf(stderr, "zirkovad: %s\n%s", error->c_str(), usage().c_str());
            return std::nullopt;
        }
    }
    if (const std::optional<std::string> error = opponent::checkComputerChoice(choice)) {
        std::fprintf(stderr, "zirkovad: %s\n%s", error->c_str(), usage().c_str());
        return std::nullopt;
    }
    return choice;
}

}  // namespace

int main(int argc, char** argv) {
    bool help = false;
    const std::optional<opponent::ComputerChoice> computer = parseArguments(argc, argv, help);
    if (help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!computer) {
        return exitUsage;
    }
    installSignalHandlers();
    std::unique_ptr<platform::sdl::SdlBackend> backend;
    try {
        backend = std::make_unique<platform::sdl::SdlBackend>(keyboard::padLayout());
    } catch (const platform::sdl::WindowError& error) {
        std::fprintf(stderr, "zirkovad: cannot open a window: %s\n", error.what());
        return 1;
    }
    backend->setWindowIcon(screen::drawTankIcon(64), 64);
    platform::Pc machine(*backend, platform::PcConfig{platform::adapterVga});
    platform::installPc(&machine);
    backend->deliverHeldModifiers(machine);

    // The computer's own choices follow the game's seed, so a match can be played again.
    const uint64_t seed = platform::timeOfDaySeed();
    opponent::ComputerPlayers computers(*computer, keyboard::padLayout(), seed);
    computers.installInto(*backend);
    const shell::RunResult result = shell::runGame(seed);

    backend->close();  // the report belongs on the terminal, after the window has gone
    reportStarted = 1;
    const std::string report = reportText(result.report);
    std::fflush(stdout);
    writeAll(report.data(), report.size());
    if (platform::sdl::reportBoxWanted(!result.report.empty(), isatty(STDOUT_FILENO) != 0,
                                       std::getenv(platform::sdl::desktopVariable))) {
        std::string text;
        for (const shell::ReportLine& line : result.report) {
            text += (text.empty() ? "" : "\n") + line.text;
        }
        platform::sdl::showReportBox(text);
    }
    platform::installPc(nullptr);
    return result.exitStatus;
}
