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

#include "apps/common/common_options.h"
#include "apps/common/opponent_choice_of.h"
#include "apps/window/network_start.h"
#include "apps/window/window_options.h"
#include "keyboard/pad_layout.h"
#include "opponent/choice.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "platform/sdl/report_box.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/termination.h"
#include "screen/tank_icon.h"
#include "shell/entry.h"
#include "shell/program_flow.h"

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

void writeAll(int file, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(file, data, length);
        if (written <= 0) {
            return;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
}

// A crash, or a second request to stop while the first is still being served: the report the
// program would have written, then out at once. Only async-signal-safe calls here.
void fatalEnd(const char* cause) {
    if (!reportStarted) {
        reportStarted = 1;
        writeAll(STDOUT_FILENO, fatalReport, fatalReportLength);
    }
    if (cause != nullptr) {
        writeAll(STDERR_FILENO, "zirkovad: ", 10);
        writeAll(STDERR_FILENO, cause, std::strlen(cause));
        writeAll(STDERR_FILENO, "\n", 1);
    }
    net::removePortMappingInSignalHandler();  // else the router forwards the port until its lease
                                              // ends
    _exit(1);
}

void fatalSignal(int) {
    fatalEnd(nullptr);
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

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = window::parseWindowOptions(argc, argv);
    if (std::holds_alternative<window::HelpRequested>(parsed)) {
        std::fputs(window::windowUsage().c_str(), stdout);
        return 0;
    }
    if (std::holds_alternative<window::VersionRequested>(parsed)) {
        std::printf("%s\n", apps::versionText("zirkovad").c_str());
        return 0;
    }
    if (const window::UsageError* error = std::get_if<window::UsageError>(&parsed)) {
        std::fprintf(stderr, "zirkovad: %s\n%s", error->message.c_str(),
                     window::windowUsage().c_str());
        return exitUsage;
    }
    const window::WindowOptions& options = std::get<window::WindowOptions>(parsed);
    installSignalHandlers();
    platform::sdl::setFatalEnd(fatalEnd);
    std::optional<window::NetworkStart> network =
        window::startNetwork(options.network, pc::timeOfDaySeed());
    if (!network) {
        return 1;
    }
    std::unique_ptr<platform::sdl::SdlBackend> backend;
    try {
        backend = std::make_unique<platform::sdl::SdlBackend>(keyboard::padLayout());
    } catch (const platform::sdl::WindowError& error) {
        std::fprintf(stderr, "zirkovad: cannot open a window: %s\n", error.what());
        return 1;
    }
    backend->setWindowIcon(screen::drawTankIcon(64), 64);
    std::unique_ptr<net::PeerBackend> peerBackend;
    if (network->game) {
        peerBackend = std::make_unique<net::PeerBackend>(*backend, *network->game, false);
        // One pause for both games: either side's Pause key stops both, either side goes on.
        net::NetGame& game = *network->game;
        platform::PauseState& pause = backend->pause();
        pause.setPauseOnFocusLoss(false);
        const bool host = game.connection().isHost();
        pause.setTanks(host ? "Blue" : "Green", host ? "Green" : "Blue");
        backend->setNetworkStatus(&game.status());
        pause.setListener([&game](bool paused) { game.setPaused(paused); });
        game.setPauseListener([&pause](bool paused) { pause.set(paused); });
        backend->setWhilePaused([&game] { game.service(0, net::NetGame::Waiting::other); });
    }
    pc::Backend& front = peerBackend ? static_cast<pc::Backend&>(*peerBackend) : *backend;
    pc::Pc machine(front, pc::PcConfig{pc::adapterVga});
    pc::installPc(&machine);
    backend->deliverHeldModifiers(machine);

    // The computer's own choices follow the game's seed, so a match can be played again. The
    // command line's choice goes before the one kept from the last run's title.
    const platform::OpponentChoice opponent = options.computer.any()
                                                  ? *apps::opponentChoiceOf(options.computer)
                                                  : backend->settings().opponent;
    opponent::ComputerPlayers computers(
        network->game ? options.computer : apps::computerChoiceOf(opponent), keyboard::padLayout(),
        network->seed);
    computers.installInto(*backend);
    if (!network->game) {
        backend->setOpponentChooser(opponent, shell::titleMenuShown,
                                    [&computers](const platform::OpponentChoice& choice) {
                                        computers.choose(apps::computerChoiceOf(choice));
                                    });
    }
    const shell::RunResult result = shell::runGame(network->seed);
    if (network->game) {
        backend->setNetworkStatus(nullptr);
        network->game->closeLink();
        network->game.reset();  // while the PC it wrapped is still there
    }
    network->mapping.reset();

    backend->close();  // the report belongs on the terminal, after the window has gone
    reportStarted = 1;
    const std::string report = reportText(result.report);
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, report.data(), report.size());
    if (platform::sdl::reportBoxWanted(!result.report.empty(), isatty(STDOUT_FILENO) != 0,
                                       std::getenv(platform::sdl::desktopVariable))) {
        std::string text;
        for (const shell::ReportLine& line : result.report) {
            text += (text.empty() ? "" : "\n") + line.text;
        }
        platform::sdl::showReportBox(text);
    }
    pc::installPc(nullptr);
    return result.exitStatus;
}
