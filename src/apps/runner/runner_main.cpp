#include "apps/runner/runner_main.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/runner/frame_hashes.h"
#if ZIRKOVAD_NETWORK
#include "apps/runner/network_run.h"
#endif
#include "apps/runner/runner_options.h"
#include "net/net_game.h"
#include "net/peer_backend.h"
#include "platform/headless/screen_dump.h"
#include "platform/renderer.h"

namespace runner {

namespace {

constexpr const char* programName = "zirkovad-headless";

std::variant<platform::headless::Script, std::string> loadScript(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return "cannot read " + path + ": it is a directory";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::string("cannot read ") + path + ": " + std::strerror(errno);
    }
    std::variant<platform::headless::Script, platform::headless::ScriptError> parsed =
        platform::headless::parseScript(in);
    if (const platform::headless::ScriptError* error =
            std::get_if<platform::headless::ScriptError>(&parsed)) {
        if (error->line == 0) {
            return "cannot read " + path + ": " + error->message;
        }
        return path + ":" + std::to_string(error->line) + ": " + error->message;
    }
    return std::get<platform::headless::Script>(std::move(parsed));
}

}  // namespace

int runnerMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const auto parsed = parseArguments(argc, argv);
    if (std::holds_alternative<HelpRequested>(parsed)) {
        out << usageText();
        return 0;
    }
    if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
        err << programName << ": " << error->message << "\n" << usageText();
        return exitUsage;
    }
    const RunnerOptions& options = std::get<RunnerOptions>(parsed);

    auto loaded = loadScript(options.scriptPath);
    if (const std::string* error = std::get_if<std::string>(&loaded)) {
        err << programName << ": " << *error << "\n";
        return exitUsage;
    }
    const platform::headless::Script& script = std::get<platform::headless::Script>(loaded);

    std::error_code made;
    std::filesystem::create_directories(options.outDir, made);
    if (made || !std::filesystem::is_directory(options.outDir)) {
        err << programName << ": cannot create " << options.outDir << ": "
            << (made ? made.message() : "not a directory") << "\n";
        return exitCannotWrite;
    }

    std::string dumpError;
    const auto writeDump = [&](const std::string& name, pc::Pc& pc, uint64_t micros) {
        const std::filesystem::path base = std::filesystem::path(options.outDir) / name;
        std::string failure = platform::headless::writeScreenDump(
            pc.video(), platform::blinkVisibleAt(micros), base.string());
        if (dumpError.empty()) {
            dumpError = std::move(failure);
        }
    };
    std::ofstream hashFile, fieldFile;
    for (auto [path, file] : {std::pair{&options.frameHashesPath, &hashFile},
                              std::pair{&options.fieldHashesPath, &fieldFile}}) {
        if (!path->empty()) {
            file->open(*path, std::ios::binary | std::ios::trunc);
            if (!*file) {
                err << programName << ": cannot write " << *path << ": " << std::strerror(errno)
                    << "\n";
                return exitCannotWrite;
            }
        }
    }
    const bool networked = options.network.role != NetworkOptions::Role::none;
    FrameHashRecorder recorder(hashFile.is_open() ? &hashFile : nullptr,
                               fieldFile.is_open() ? &fieldFile : nullptr, !networked);
    SessionOptions sessionOptions = options.session;
#if ZIRKOVAD_NETWORK
    std::unique_ptr<net::NetGame> game;
    std::unique_ptr<net::PortMapping> mapping;  // removed when the run ends
    if (networked) {
        auto connected = connectForRun(options.network, sessionOptions.seed, err, mapping);
        if (const std::string* error = std::get_if<std::string>(&connected)) {
            err << programName << ": " << *error << "\n";
            return 1;
        }
        auto connection = std::get<std::unique_ptr<net::Connection>>(std::move(connected));
        sessionOptions.seed = connection->seed();  // the host's, so both build the same World
        game = std::make_unique<net::NetGame>(
            std::move(connection),
            [&recorder](const std::vector<play::FieldHash>& fields, int round, int frame) {
                recorder.recordFields(fields, round, frame);
            });
        game->setNotice([&err](const std::string& line) {
            err << programName << ": " << line << "\n";
            err.flush();
        });
        if (options.network.desyncRound >= 0) {
            game->rollback().corruptAfter(options.network.desyncRound, options.network.desyncFrame);
        }
    }
#endif
    Session session(sessionOptions);
#if ZIRKOVAD_NETWORK
    if (game) {
        // Unpaced only for tests of rounds far longer than a test may take.
        const bool unpaced = std::getenv("ZIRKOVAD_NET_UNPACED") != nullptr;
        session.putInFront(
            std::make_unique<net::PeerBackend>(session.backend(), *game, true, unpaced));
    }
    const uint64_t started = net::steadyMilliseconds();
#endif
    const shell::RunResult result = session.run(script, writeDump);
#if ZIRKOVAD_NETWORK
    if (game) {
        game->closeLink();
        err << programName << ": "
            << networkFigures(*game, (net::steadyMilliseconds() - started) / 1000.0) << "\n";
        game.reset();  // while the PC it wrapped is still there
    }
#endif
    for (auto [path, file] : {std::pair{&options.frameHashesPath, &hashFile},
                              std::pair{&options.fieldHashesPath, &fieldFile}}) {
        if (file->is_open() && !file->flush()) {
            err << programName << ": cannot write " << *path << "\n";
            return exitCannotWrite;
        }
    }

    if (result.stoppedByScript) {
        // The runner ended the program, so the report it wrote then tells of no fault of its own.
        out << "exit=stopped\n";
    } else {
        for (const shell::ReportLine& line : result.report) {
            out << line.text << "\n";
        }
        out << "exit=" << result.exitStatus << "\n";
    }
    out.flush();

    if (!dumpError.empty()) {
        err << programName << ": " << dumpError << "\n";
        return exitCannotWrite;
    }
    if (result.stoppedByScript && script.expectExit) {
        const bool waiting = session.backend().stopCause() ==
                             platform::headless::HeadlessBackend::StopCause::waitingForKey;
        err << programName << ": " << options.scriptPath << ": expect-exit: the program did not "
            << (waiting ? "end: it waits for a key and the script has none left"
                        : "end within an hour of virtual time")
            << "\n";
        return exitNoEnd;
    }
    return result.stoppedByScript ? 0 : result.exitStatus;
}

}  // namespace runner
