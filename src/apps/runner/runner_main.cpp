/*
 * Runs one scripted session from the command line to the exit status. Arguments, script, output
 * directory and hash files are dealt with in that order before anything is played, so those
 * failures cost no run. With network play the connection comes next, because it supplies the seed
 * the session is built from. After the run the link is closed, the hash files are flushed and the
 * report is printed. Only then are failures noted during the run turned into exit codes, so the
 * report appears even when a dump could not be written.
 */
#include "apps/runner/runner_main.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apps/common/common_options.h"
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

// A script that is not a regular file (a pipe) cannot be read twice, so it is kept in memory:
// this much at most.
constexpr size_t maxPipedScriptBytes = 8 << 20;

// The script, checked whole, and the stream to play it from, back at its start.
struct LoadedScript {
    // Owns the stream that ScriptStream reads from, so it has to live until the run is over.
    std::unique_ptr<std::istream> in;
    platform::headless::ScriptSummary summary;
};

std::string describe(const std::string& path, const platform::headless::ScriptError& error) {
    if (error.line == 0) {
        return "cannot read " + path + ": " + error.message;
    }
    return path + ":" + std::to_string(error.line) + ": " + error.message;
}

// Checks the script in little memory; a regular file is then read again as the run plays it.
std::variant<LoadedScript, std::string> loadScript(const std::string& path) {
    // Passing an error code keeps the filesystem queries from throwing. Its value is not needed,
    // since a path that cannot be opened is reported below.
    std::error_code ignored;
    // Opening a directory for reading can succeed on some systems and fail only at the first read,
    // so it is ruled out by name.
    if (std::filesystem::is_directory(path, ignored)) {
        return "cannot read " + path + ": it is a directory";
    }
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        return std::string("cannot read ") + path + ": " + std::strerror(errno);
    }
    LoadedScript loaded;
    bool tooLong = false;
    if (std::filesystem::is_regular_file(path, ignored)) {
        loaded.in = std::move(file);
    } else {
        // One byte above the limit tells a script that just fits from one that is too long:
        // 8388608 bytes pass, and an 8388609th sets `tooLong`.
        std::string text(maxPipedScriptBytes + 1, '\0');
        file->read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file->gcount()));
        tooLong = text.size() > maxPipedScriptBytes;
        loaded.in = std::make_unique<std::istringstream>(std::move(text));
    }
    auto checked = platform::headless::checkScript(*loaded.in);
    if (const auto* error = std::get_if<platform::headless::ScriptError>(&checked)) {
        return describe(path, *error);
    }
    if (tooLong) {
        return "cannot read " + path + ": more than " + std::to_string(maxPipedScriptBytes) +
               " bytes from something other than a file; give the script as a file";
    }
    loaded.summary = std::get<platform::headless::ScriptSummary>(checked);
    // Checking may have read to the end and left the stream in a failed state, in which seekg
    // would do nothing; the flags are cleared first.
    loaded.in->clear();
    loaded.in->seekg(0);
    if (!*loaded.in) {
        return "cannot read " + path + " again to play it";
    }
    return loaded;
}

}  // namespace

int runnerMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const auto parsed = parseArguments(argc, argv);
    if (std::holds_alternative<HelpRequested>(parsed)) {
        out << usageText();
        return 0;
    }
    if (std::holds_alternative<VersionRequested>(parsed)) {
        out << apps::versionText(programName) << "\n";
        return 0;
    }
    if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
        err << programName << ": " << error->message << "\n" << usageText();
        return exitUsage;
    }
    const RunnerOptions& options = std::get<RunnerOptions>(parsed);

    // Loaded before the output directory is made, so a bad script leaves no directory behind.
    auto loaded = loadScript(options.scriptPath);
    if (const std::string* error = std::get_if<std::string>(&loaded)) {
        err << programName << ": " << *error << "\n";
        return exitUsage;
    }
    LoadedScript& script = std::get<LoadedScript>(loaded);
    // Plays from the stream inside `loaded`, which therefore stays in scope to the end of the
    // function.
    platform::headless::ScriptStream events(*script.in);

    std::error_code made;
    std::filesystem::create_directories(options.outDir, made);
    // The second test catches a path that exists as something other than a directory without an
    // error having been set.
    if (made || !std::filesystem::is_directory(options.outDir)) {
        err << programName << ": cannot create " << options.outDir << ": "
            << (made ? made.message() : "not a directory") << "\n";
        return exitCannotWrite;
    }

    std::string dumpError;
    // A failed dump does not stop the run. Only the first message is kept, and it decides the exit
    // status after the report has been printed.
    const auto writeDump = [&](const std::string& name, pc::Pc& pc, uint64_t micros) {
        const std::filesystem::path base = std::filesystem::path(options.outDir) / name;
        std::string failure = platform::headless::writeScreenDump(
            pc.video(), platform::blinkVisibleAt(micros), base.string());
        if (dumpError.empty()) {
            dumpError = std::move(failure);
        }
    };
    std::ofstream hashFile, fieldFile;
    // Opened, and emptied, before the run, so a path that cannot be written is found at the start.
    // An empty path means that record is not wanted, and the recorder then gets a null stream.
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
    // In network play the recorder does not observe the match loop; its frames come from the
    // game's callback below, so installing both would record frames twice. It is declared before
    // `game`, whose callback holds a reference to it.
    FrameHashRecorder recorder(hashFile.is_open() ? &hashFile : nullptr,
                               fieldFile.is_open() ? &fieldFile : nullptr, !networked);
    // A copy, because the host's seed may replace the one from the command line.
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
        // A negative round leaves the deliberate corruption off.
        if (options.network.desyncRound >= 0) {
            game->rollback().corruptAfter(options.network.desyncRound, options.network.desyncFrame);
        }
    }
#endif
    // Built only now, once the seed is final.
    Session session(sessionOptions);
#if ZIRKOVAD_NETWORK
    if (game) {
        // Unpaced only for tests of rounds far longer than a test may take.
        const bool unpaced = std::getenv("ZIRKOVAD_NET_UNPACED") != nullptr;
        // Put in front of the session's own backend before run is called, so that the whole run
        // goes through the peer backend.
        session.putInFront(
            std::make_unique<net::PeerBackend>(session.backend(), *game, true, unpaced));
    }
    const uint64_t started = net::steadyMilliseconds();
#endif
    const shell::RunResult result = session.run(events, script.summary, writeDump);
#if ZIRKOVAD_NETWORK
    // The link is closed before the figures are taken. The time shown runs from just before the
    // session started, so waiting for the other player is not part of it.
    if (game) {
        game->closeLink();
        err << programName << ": "
            << networkFigures(*game, (net::steadyMilliseconds() - started) / 1000.0) << "\n";
        game.reset();  // while the PC it wrapped is still there
    }
#endif
    for (auto [path, file] : {std::pair{&options.frameHashesPath, &hashFile},
                              std::pair{&options.fieldHashesPath, &fieldFile}}) {
        // Writes are buffered, so a full disk may show only here. Left to the destructor, the
        // failure would go unnoticed.
        if (file->is_open() && !file->flush()) {
            err << programName << ": cannot write " << *path << "\n";
            return exitCannotWrite;
        }
    }

    // A run stopped by the script prints only "exit=stopped"; one that ended by itself prints its
    // report lines and then its status.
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

    // The checks from here on are in order of precedence: a failed dump hides a changed script,
    // and that hides a missed expect-exit.
    if (!dumpError.empty()) {
        err << programName << ": " << dumpError << "\n";
        return exitCannotWrite;
    }
    // The script passed its check before the run, so an error now means the second reading met
    // something different.
    if (!events.error().empty()) {
        err << programName << ": " << options.scriptPath
            << " changed while it played: " << events.error() << "\n";
        return exitUsage;
    }
    // Being stopped by the script is normally a success; it is an error only where the script
    // demanded that the program end. The stop cause picks between the two explanations.
    if (result.stoppedByScript && script.summary.expectExit) {
        const bool waiting = session.backend().stopCause() ==
                             platform::headless::HeadlessBackend::StopCause::waitingForKey;
        err << programName << ": " << options.scriptPath << ": expect-exit: the program did not "
            << (waiting ? "end: it waits for a key and the script has none left"
                        : "end within an hour of virtual time")
            << "\n";
        return exitNoEnd;
    }
    // A program that ended by itself passes its own status on to the caller.
    return result.stoppedByScript ? 0 : result.exitStatus;
}

}  // namespace runner
