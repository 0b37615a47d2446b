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

#include "apps/common/opponent_choice_of.h"
#include "apps/window/network_start.h"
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
    net::removePortMappingInSignalHandler();  // else the router forwards the port until its lease
                                              // ends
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
    return std::string(
               "usage: zirkovad [--computer green|blue [--level easy|normal|hard]]\n"
               "       zirkovad --host [PORT]\n"
               "       zirkovad --join HOST[:PORT] CODE\n") +
           opponent::computerUsage(false) + window::networkUsage;
}

// The command line: nothing, or the tank the computer plays and how well.
// --host [PORT] and --join HOST[:PORT] CODE with their values to `network`, the rest to `other`.
void splitArguments(int argc, char** argv, std::vector<char*>& network, std::vector<char*>& other) {
    for (int i = 1; i < argc; i++) {
        const std::string_view option = argv[i];
        if (option == "--host") {
            network.push_back(argv[i]);
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                network.push_back(argv[++i]);
            }
        } else if (option == "--join") {
            network.push_back(argv[i]);
            for (int n = 0; n < 2 && i + 1 < argc; n++) {
                network.push_back(argv[++i]);
            }
        } else {
            other.push_back(argv[i]);
        }
    }
}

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
    // The network's options go to its own parser, the rest are the computer player's.
    std::vector<char*> networkArgs{argv[0]}, computerArgs{argv[0]};
    splitArguments(argc, argv, networkArgs, computerArgs);
    bool help = false;
    const std::optional<opponent::ComputerChoice> computer =
        parseArguments(static_cast<int>(computerArgs.size()), computerArgs.data(), help);
    if (help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!computer) {
        return exitUsage;
    }
    if (networkArgs.size() > 1 && computer->any()) {
        std::fprintf(stderr,
                     "zirkovad: the computer plays on one keyboard, not over the "
                     "network\n%s",
                     usage().c_str());
        return exitUsage;
    }
    installSignalHandlers();
    platform::sdl::setFatalEnd([] { fatalSignal(0); });
    int exitStatus = 0;
    std::optional<window::NetworkStart> network = window::startNetwork(
        static_cast<int>(networkArgs.size()), networkArgs.data(), pc::timeOfDaySeed(), exitStatus);
    if (!network) {
        return exitStatus;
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
    const platform::OpponentChoice opponent =
        computer->any() ? *apps::opponentChoiceOf(*computer) : backend->settings().opponent;
    opponent::ComputerPlayers computers(
        network->game ? *computer : apps::computerChoiceOf(opponent), keyboard::padLayout(),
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
    writeAll(report.data(), report.size());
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
