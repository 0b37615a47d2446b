// The speaker straight to a PulseAudio server of the test's own (a null sink, recorded from its
// monitor): tones whole and at their pitch after being rewritten into the buffer, in the sink's
// own formats; a server that is not there or goes away costs no hang and at most one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/clock.h"
#include "platform/sdl/pulse_output.h"
#include "platform/speaker_timeline.h"

namespace {

namespace fs = std::filesystem;
using platform::sdl::monotonicMicros;
using platform::sdl::PulseOutput;

constexpr double slot = platform::ToneSchedule::slotMicros;

void sleepMillis(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A child process, its standard output read into `out` by a thread.
class Child {
  public:
    explicit Child(const std::vector<std::string>& argv, bool capture = false) {
        int pipeFds[2] = {-1, -1};
        if (capture && pipe(pipeFds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test killed midway leaves no server behind
            if (capture) {
                dup2(pipeFds[1], STDOUT_FILENO);
                close(pipeFds[0]);
                close(pipeFds[1]);
            }
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        if (capture) {
            close(pipeFds[1]);
            reader_ = std::thread([this, fd = pipeFds[0]] {
                float buffer[512];
                ssize_t got = 0;
                size_t partial = 0;  // bytes of a sample split between reads
                while ((got = read(fd, reinterpret_cast<char*>(buffer) + partial,
                                   sizeof buffer - partial)) > 0) {
                    const size_t bytes = partial + static_cast<size_t>(got);
                    std::lock_guard<std::mutex> hold(lock_);
                    samples_.insert(samples_.end(), buffer, buffer + bytes / sizeof(float));
                    partial = bytes % sizeof(float);
                    std::memmove(buffer, reinterpret_cast<char*>(buffer) + bytes - partial,
                                 partial);
                }
                close(fd);
            });
        }
    }
    ~Child() { stop(SIGTERM); }
    void stop(int signal) {
        if (pid_ > 0) {
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) {
            reader_.join();
        }
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    std::vector<float> samples() {
        std::lock_guard<std::mutex> hold(lock_);
        return samples_;
    }

  private:
    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::vector<float> samples_;
};

bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

class PulseServer : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
#if !defined(ZIRKOVAD_PULSE)
        GTEST_SKIP() << "built without libpulse";
#endif
        if (!installed("pulseaudio") || !installed("parec") || !installed("pactl")) {
            GTEST_SKIP() << "no PulseAudio here";
        }
        dir_ = fs::temp_directory_path() / ("zirkovad-pulse-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        setenv("HOME", dir_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        const std::string socket = (dir_ / "native").string();
        server_ = std::make_unique<Child>(std::vector<std::string>{
            "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
            "--disallow-exit", "--load=module-null-sink " + GetParam(),
            "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1"});
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        for (int i = 0; i < 200 && !fs::exists(socket); i++) {
            sleepMillis(25);
        }
        ASSERT_TRUE(fs::exists(socket)) << "the server did not start";
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }
    int rate() const {
        return GetParam().find("rate=48000") != std::string::npos ? 48000 : 44100;
    }

    // How many of our streams the server has.
    int streams() const {
        FILE* list = popen("pactl list short sink-inputs", "r");
        int lines = 0;
        for (int c = 0; list != nullptr && (c = std::fgetc(list)) != EOF;) {
            lines += c == '\n';
        }
        if (list != nullptr) {
            pclose(list);
        }
        return lines;
    }

    fs::path dir_;
    std::unique_ptr<Child> server_;
};

struct Tone {
    size_t first, last;  // samples above the silence
    int crossings;
};

std::vector<Tone> tones(const std::vector<float>& s, int rate) {
    std::vector<Tone> found;
    const size_t gap = static_cast<size_t>(rate / 100);  // 10 ms of quiet ends a tone
    for (size_t i = 0; i < s.size(); i++) {
        if (std::abs(s[i]) <= 0.05f) {
            continue;
        }
        if (found.empty() || i > found.back().last + gap) {
            found.push_back({i, i, 0});
        }
        found.back().last = i;
    }
    for (Tone& tone : found) {
        for (size_t i = tone.first + 1; i <= tone.last; i++) {
            tone.crossings += (s[i - 1] < 0) != (s[i] < 0);
        }
    }
    return found;
}

TEST_P(PulseServer, TonesSoundWholeAndAtTheirPitchAfterBeingRewritten) {
    Child recorder({"parec", "-d", "null.monitor", "--format=float32le", "--channels=1",
                    "--rate=" + std::to_string(rate()), "--latency-msec=20", "--raw"},
                   true);
    // A fresh null sink mixes a first stretch of silence two seconds long, which its monitor
    // holds back: a short stream of low latency first ends it.
    ASSERT_EQ(std::system("head -c 8000 /dev/zero | pacat --latency-msec=20 --raw"), 0);
    sleepMillis(300);  // connected and recording
    auto output = PulseOutput::connect();
    ASSERT_NE(output, nullptr);
    // The first tone opens the stream; the second comes once the buffer holds silence well
    // ahead, which it then replaces.
    const uint64_t t = monotonicMicros();
    output->speaker(t, 1000);
    output->speaker(t + static_cast<uint64_t>(slot), 0);
    sleepMillis(250);
    EXPECT_EQ(streams(), 1);
    const uint64_t u = monotonicMicros();
    output->speaker(u, 440);
    output->speaker(u + static_cast<uint64_t>(2 * slot), 0);
    sleepMillis(400);
    output.reset();
    // The monitor hands the recorder what the sink mixed once the sink can no longer take it
    // back: both tones and a good stretch of silence after them.
    const size_t after = static_cast<size_t>(rate() / 10);
    for (int i = 0; i < 200; i++) {
        const auto sofar = tones(recorder.samples(), rate());
        if (sofar.size() >= 2 && recorder.samples().size() > sofar.back().last + after) {
            break;
        }
        sleepMillis(25);
    }
    recorder.stop(SIGTERM);

    const auto heard = tones(recorder.samples(), rate());
    ASSERT_EQ(heard.size(), 2u);
    const double samplesPerMicro = rate() / 1e6;
    EXPECT_NEAR(static_cast<double>(heard[0].last - heard[0].first), slot * samplesPerMicro,
                slot * samplesPerMicro * 0.1);
    EXPECT_NEAR(static_cast<double>(heard[1].last - heard[1].first), 2 * slot * samplesPerMicro,
                slot * samplesPerMicro * 0.1);
    EXPECT_NEAR(heard[0].crossings, 2 * 1000 * slot / 1e6, 3);
    EXPECT_NEAR(heard[1].crossings, 2 * 440 * 2 * slot / 1e6, 3);
    // Apart by at least the time between the calls.
    EXPECT_GE(static_cast<double>(heard[1].first - heard[0].first),
              static_cast<double>(u - t) * samplesPerMicro * 0.95);
}

TEST_P(PulseServer, AStreamLongSilentEndsAndTheNextToneStartsAnother) {
    auto output = PulseOutput::connect();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(streams(), 0);  // connected, but nothing for the server to mix
    const uint64_t t = monotonicMicros();
    output->speaker(t, 440);
    output->speaker(t + 20'000, 0);
    sleepMillis(200);
    EXPECT_EQ(streams(), 1);
    output->idle(t + 1'000'000);  // not long enough
    sleepMillis(100);
    EXPECT_EQ(streams(), 1);
    output->idle(t + 3'000'000);
    sleepMillis(100);
    EXPECT_EQ(streams(), 0);
    output->speaker(monotonicMicros(), 440);
    sleepMillis(200);
    EXPECT_EQ(streams(), 1);
}

TEST_P(PulseServer, AServerThatGoesAwaySaysSoOnceAndNothingHangs) {
    auto output = PulseOutput::connect();
    ASSERT_NE(output, nullptr);
    output->speaker(monotonicMicros(), 440);
    sleepMillis(200);
    testing::internal::CaptureStderr();
    server_->stop(SIGKILL);
    sleepMillis(200);
    for (int i = 0; i < 10; i++) {
        output->speaker(monotonicMicros(), static_cast<uint16_t>(i % 2 * 440));
        output->setVolume(0.5f);
        output->idle(monotonicMicros() + 5'000'000);
    }
    output.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("zirkovad: ", 0), 0u) << said;
}

INSTANTIATE_TEST_SUITE_P(SinkFormats, PulseServer,
                         testing::Values("format=s16le rate=44100 channels=2",
                                         "format=float32le rate=48000 channels=1"));

TEST(PulseOutput, NoServerMeansNoOutputAndNoWord) {
    const char* server = std::getenv("PULSE_SERVER");
    const std::string kept = server != nullptr ? server : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/zirkovad-no-server", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PulseOutput::connect(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (server != nullptr) {
        setenv("PULSE_SERVER", kept.c_str(), 1);
    } else {
        unsetenv("PULSE_SERVER");
    }
}

}  // namespace
