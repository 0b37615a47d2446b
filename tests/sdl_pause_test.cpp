// Pausing the PC behind the window: who may pause and go on, the clock the PC sees, and the real
// backend under SDL's display-less drivers: no ticks and no sound while paused, no jump after.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "keyboard/pad_layout.h"
#include "pc/pc.h"
#include "platform/pause_state.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using platform::PauseState;
using Cause = PauseState::Cause;

TEST(PauseState, WhoPausesAndWhoGoesOn) {
    PauseState pause;
    std::vector<bool> told;
    pause.setListener([&](bool paused) { told.push_back(paused); });

    pause.keyPressed();  // a key while running changes nothing
    EXPECT_FALSE(pause.paused());
    pause.playerToggle();
    EXPECT_EQ(pause.cause(), Cause::player);
    pause.keyPressed();  // only Pause goes on after Pause
    pause.focusLost();   // and focus loss keeps the player's pause
    EXPECT_EQ(pause.cause(), Cause::player);
    pause.playerToggle();
    EXPECT_FALSE(pause.paused());

    pause.focusLost();
    EXPECT_EQ(pause.cause(), Cause::focusLost);
    pause.keyPressed();  // any key goes on after focus loss
    EXPECT_FALSE(pause.paused());

    pause.set(true);  // a peer's pause: not passed back to it
    EXPECT_EQ(pause.cause(), Cause::remote);
    pause.playerToggle();  // the player may go on
    EXPECT_FALSE(pause.paused());
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false, false}));
}

TEST(PauseState, ThePcClockStandsStillAndGoesOnWhereItStopped) {
    platform::PcClock clock;
    EXPECT_EQ(clock.at(1000), 1000u);
    clock.stop(2000);
    clock.stop(2500);  // stopping again keeps the first moment
    EXPECT_EQ(clock.at(9000), 2000u);
    clock.start(12000);
    EXPECT_EQ(clock.at(12000), 2000u);
    EXPECT_EQ(clock.at(12500), 2500u);
    EXPECT_EQ(clock.realOf(2500), 12500u);
    EXPECT_EQ(clock.realOf(UINT64_MAX), UINT64_MAX);
}

// The real backend with SDL's dummy window and its disk sound driver, which writes the stream to a
// file at the pace of a sound card.
class SdlPause : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zirkovad-pause-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir + "/sound.raw").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        backend = std::make_unique<platform::sdl::SdlBackend>(keyboard::padLayout());
        machine = std::make_unique<pc::Pc>(*backend);
        pc::installPc(machine.get());
    }
    void TearDown() override {
        if (pusher.joinable()) {
            pusher.join();
        }
        pc::installPc(nullptr);
        machine.reset();
        backend.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The backend reads the queue at most once a millisecond.
    void pump() {
        SDL_Delay(2);
        machine->pump(pc::PumpReason::other);
    }
    static void pushKey(SDL_Scancode scancode) {
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.scancode = scancode;
            SDL_PushEvent(&event);
        }
    }
    // `scancode` pressed and let go after `ms`, from another thread (the backend waits then).
    void pushKeyLater(SDL_Scancode scancode, int ms) {
        pusher = std::thread([scancode, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            pushKey(scancode);
        });
    }
    static void pushGuide() {
        for (const Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
            SDL_PushEvent(&event);
        }
    }
    static void pushFocusLoss() {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    }

    std::string dir;
    std::unique_ptr<platform::sdl::SdlBackend> backend;
    std::unique_ptr<pc::Pc> machine;
    std::thread pusher;
};

// The stream as the disk driver wrote it, and its rate.
std::vector<float> soundWritten(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<float> samples;
    float sample;
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        samples.push_back(sample);
    }
    return samples;
}

TEST_F(SdlPause, NoTicksNoSoundWhilePausedAndNoJumpAfter) {
    machine->speakerOn(440);
    machine->delay(400);
    const uint16_t before = machine->readTickCount();
    const uint64_t pcBefore = machine->microseconds();
    const uint64_t realBefore = platform::sdl::monotonicMicros();
    pushKey(SDL_SCANCODE_PAUSE);
    pushKeyLater(SDL_SCANCODE_PAUSE, 900);
    pump();  // paused here until Pause comes again
    const uint64_t realPaused = platform::sdl::monotonicMicros() - realBefore;
    EXPECT_GE(realPaused, 850'000u);
    EXPECT_FALSE(backend->pause().paused());
    EXPECT_LT(machine->microseconds() - pcBefore, 100'000u);
    EXPECT_LE(static_cast<uint16_t>(machine->readTickCount() - before), 2);
    // The PC goes on at its own pace.
    machine->delay(400);
    machine->speakerOff();
    const uint16_t after = machine->readTickCount();
    EXPECT_GE(static_cast<uint16_t>(after - before), 6);
    EXPECT_LE(static_cast<uint16_t>(after - before), 12);
    backend->close();

    // Tone, then a stretch of silence about as long as the pause, then the tone again.
    const std::vector<float> sound = soundWritten(dir + "/sound.raw");
    const size_t rate = 48000, block = rate / 100;
    std::vector<bool> loud;
    for (size_t at = 0; at + block <= sound.size(); at += block) {
        float peak = 0;
        for (size_t i = at; i < at + block; i++) {
            peak = std::max(peak, std::abs(sound[i]));
        }
        loud.push_back(peak > 0.01f);
    }
    size_t first = 0;
    while (first < loud.size() && !loud[first]) {
        first++;
    }
    size_t quiet = first;
    while (quiet < loud.size() && loud[quiet]) {
        quiet++;
    }
    size_t again = quiet;
    while (again < loud.size() && !loud[again]) {
        again++;
    }
    EXPECT_GE(quiet - first, 30u) << "the tone before the pause, in 10 ms blocks";
    EXPECT_GE(again - quiet, 70u) << "the silence of the pause";
    EXPECT_LE(again - quiet, 250u);
    EXPECT_LT(again, loud.size()) << "no tone after the pause";
}

TEST_F(SdlPause, APadsGuideButtonPausesAndGoesOnAsPauseDoes) {
    const uint16_t before = machine->readTickCount();
    pushGuide();
    pusher = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        pushGuide();
    });
    const uint64_t realBefore = platform::sdl::monotonicMicros();
    pump();
    EXPECT_GE(platform::sdl::monotonicMicros() - realBefore, 550'000u);
    EXPECT_FALSE(backend->pause().paused());
    EXPECT_LE(static_cast<uint16_t>(machine->readTickCount() - before), 2);
}

// Closed while paused: the program ends as from any other state, and its report runs on a clock
// that goes again.
TEST_F(SdlPause, ClosingThePausedWindowEndsTheProgram) {
    pushKey(SDL_SCANCODE_PAUSE);
    pusher = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    EXPECT_THROW(pump(), pc::ProgramStop);
    EXPECT_FALSE(backend->pause().paused());
    pushKey(SDL_SCANCODE_PAUSE);  // no pause once the program is ending
    const uint64_t before = machine->microseconds();
    pump();
    EXPECT_FALSE(backend->pause().paused());
    SDL_Delay(50);
    EXPECT_GE(machine->microseconds() - before, 40'000u);
}

// In a match (the game's own keyboard handler) losing the keyboard pauses, and any key goes on;
// in the menu it only lets the keys go.
std::vector<uint8_t> handlerBytes;
void countingHandler() {
    handlerBytes.push_back(pc::pc().in(0x60));
    pc::pc().out(0x20, 0x20);
}

TEST_F(SdlPause, FocusLossInAMatchPausesUntilAKey) {
    std::vector<bool> told;
    backend->pause().setListener([&](bool paused) { told.push_back(paused); });
    pushFocusLoss();
    pump();
    EXPECT_FALSE(backend->pause().paused()) << "the menu does not pause";
    EXPECT_TRUE(told.empty());

    handlerBytes.clear();
    machine->setInterruptVector(9, &countingHandler);
    const uint16_t before = machine->readTickCount();
    const uint64_t realBefore = platform::sdl::monotonicMicros();
    pushFocusLoss();
    pushKeyLater(SDL_SCANCODE_W, 700);
    pump();
    EXPECT_GE(platform::sdl::monotonicMicros() - realBefore, 650'000u);
    EXPECT_LE(static_cast<uint16_t>(machine->readTickCount() - before), 2);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // All keys up for the game, and the key that went on is not the game's.
    EXPECT_EQ(handlerBytes, (std::vector<uint8_t>{pc::allKeysUp}));
    machine->setInterruptVector(9, &pc::biosKeyboardInterrupt);
}

}  // namespace
