// The backend players use: an SDL2 window with keyboard, gamepads and audio.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/pc.h"
#include "platform/network_status.h"
#include "platform/opponent_choice.h"
#include "platform/pause_state.h"
#include "platform/person_keys.h"
#include "platform/renderer.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/overlay.h"
#include "platform/sdl/picture_tracker.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/window.h"

namespace platform::sdl {

class SdlBackend final : public pc::Backend {
  public:
    // Opens the window (throws WindowError) and the audio device (silence when there is none),
    // as the settings file has them. `pads`: the players' keys the gamepads play.
    explicit SdlBackend(const PadLayout& pads);
    ~SdlBackend() override;

    uint64_t now() override;
    void pump(pc::Pc& pc, pc::PumpReason reason) override;
    void waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) override;
    void waitForInput(pc::Pc& pc) override;
    void speaker(uint16_t hz) override;

    // Ctrl and Alt already held when the window opened reach the PC as make codes, so the BIOS
    // shift flags are right before the game first reads them.
    void deliverHeldModifiers(pc::Pc& pc);
    // The window's icon: a square RGBA picture.
    void setWindowIcon(const std::vector<uint8_t>& rgba, int size) { window_->setIcon(rgba, size); }
    // Closes the window and the audio device, and keeps the settings; the backend does nothing
    // afterwards.
    void close();

    // While paused the PC stands still: no ticks, no sound, no keys; its clock goes on afterwards
    // where it stopped. The Pause key and a pad's guide button toggle it, and the window losing
    // the keyboard in a match pauses it. Another part of the program (network play) may pause and
    // resume it through set(), and learns of the player's own toggles through setListener().
    PauseState& pause() { return pause_; }
    // Called every few milliseconds while the PC stands paused, so that a network link stays
    // served and the other side's resume gets through.
    void setWhilePaused(std::function<void()> service) { whilePaused_ = std::move(service); }
    // A network game's notices over the picture; a key dismisses the one of the other's going.
    void setNetworkStatus(NetworkStatus* status) { network_ = status; }

    // The title's opponent chooser: O, while `onTitle` says the title's menu waits for keys,
    // steps `current` on, keeps it in the settings and tells `chosen`. The choice also decides
    // which tank the person's keys steer in a match (person_keys.h), and the window says who
    // plays. Without a chooser (network play) O is a key like any other.
    using OpponentListener = std::function<void(const OpponentChoice&)>;
    void setOpponentChooser(OpponentChoice current, std::function<bool()> onTitle,
                            OpponentListener chosen);
    // What the settings file held at start, and what was changed since.
    const Settings& settings() const { return settings_; }

  private:
    // Handles one event; true when key bytes reached the PC.
    bool handle(pc::Pc& pc, const SDL_Event& event);
    // Reads SDL's queue unless it was looked at a moment ago (or `always`).
    bool drainEvents(pc::Pc& pc, bool always = false);
    // True when there were bytes.
    bool deliver(pc::Pc& pc, const std::vector<uint8_t>& bytes);
    // The installed input sources have their say; the pads' keys follow a switch between the
    // menu and a match.
    bool followPads(pc::Pc& pc);
    void presentIfChanged(pc::Pc& pc);
    void checkStop();
    // Sleeps until an event or `deadline` (real time) at the latest; true when key bytes
    // reached the PC.
    bool waitOnce(pc::Pc& pc, uint64_t deadline);
    // From now on only the report is shown (a ProgramStop is being thrown).
    void stop();
    // Returns once the PC is no longer paused, waiting on events meanwhile.
    void holdWhilePaused(pc::Pc& pc);
    // The PC stops or goes on as the pause says: its clock and the speaker.
    void followPause(pc::Pc& pc);
    void changeVolume(int step);
    // H: the help over the picture, the PC paused meanwhile; H again (or Pause) goes on.
    void toggleHelp();
    void nextOpponent();
    // A match has begun or ended: the person's keys and the notice of who plays follow.
    void followMode(pc::Pc& pc);
    void toggleFullScreen();
    // The window's size as the player left it, kept once it has stood for a moment.
    void windowResized();
    // What is shown over the picture now (real time).
    Overlay overlay(uint64_t now, const pc::VideoCard& video);
    // The next moment (real time) at which the overlay or the settings change by themselves.
    uint64_t nextTimedChange(uint64_t now) const;
    void saveSettings();

    std::unique_ptr<Window> window_;
    std::unique_ptr<EventWait> eventWait_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Gamepads> pads_;
    std::vector<pollfd> waitFds_;  // the pads' devices during a wait
    KeyRouter keys_;
    PictureTracker tracker_;
    uint64_t lastLook_ = 0;   // when the queue was last known to be empty
    uint64_t lastPump_ = 0;   // when SDL last pumped its events
    bool presented_ = false;  // presented since the last pump (its replies may hold events)
    bool stopped_ = false;    // a pc::ProgramStop was thrown: from now on only the report is shown
    PauseState pause_;
    std::function<void()> whilePaused_;
    struct Chooser {
        OpponentChoice choice;
        std::function<bool()> onTitle;
        OpponentListener chosen;
    };
    std::optional<Chooser> chooser_;
    PersonKeys persons_;
    PadMode mode_ = PadMode::menu;
    bool helpShown_ = false;
    uint64_t matchNoticeUntil_ = 0;
    PcClock clock_;
    uint16_t tone_ = 0;  // what the PC's speaker plays
    Settings settings_;
    Settings saved_;  // what the file holds
    WindowSize openedAt_{0, 0};
    bool saveWarned_ = false;  // one warning a run
    uint64_t saveSizeAt_ = 0;  // 0: nothing waiting
    uint64_t volumeShownUntil_ = 0;
    Overlay overlayShown_;
    NetworkStatus* network_ = nullptr;
};

}  // namespace platform::sdl
