// The backend of the page: canvas, browser keyboard and gamepads, and the page's audio. The game
// runs as it is; its waits hand the thread to the browser until the next tick or input.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "platform/opponent_choice.h"
#include "platform/pause_state.h"
#include "platform/person_keys.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_pads.h"

namespace platform::web {

class WebBackend final : public pc::Backend {
  public:
    explicit WebBackend(const PadLayout& pads);
    ~WebBackend() override;

    uint64_t now() override;
    void pump(pc::Pc& pc, pc::PumpReason reason) override;
    void waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) override;
    void waitForInput(pc::Pc& pc) override;
    void speaker(uint16_t hz) override;

    // The page's own clock, which the audio output and the page's timers run on.
    static uint64_t realNow();

    // As in the window: the Pause key or P, and the page losing the keyboard or being hidden in
    // a match, stop the PC (no ticks, no sound, no keys) until it goes on where it stopped.
    PauseState& pause() { return pause_; }
    // Runs now and then while paused, for a network game to hear the other side go on.
    void setWhilePaused(std::function<void()> hook) { whilePaused_ = std::move(hook); }
    // A hidden tab runs a frame a second; a network game keeps its pace instead, since the
    // other player would wait for it (the page's timers are then driven by a worker).
    void setKeepPaceWhenHidden(bool keep) { keepPaceWhenHidden_ = keep; }

    // The title's opponent chooser (O): `onTitle` tells when the title's menu waits, `chosen`
    // takes each new choice, with whether the player made it (and the page keeps it). Against
    // the computer the person's keys follow it.
    using OpponentListener = std::function<void(OpponentChoice, bool byPlayer)>;
    void setOpponentChooser(OpponentChoice current, std::function<bool()> onTitle,
                            OpponentListener chosen);
    // As the window has no chooser in network play: while `friendPlays` says that a friend's
    // page plays the other tank (from the moment the player sets that up), O on the title says
    // so instead of choosing, and a computer chosen before gives way to a second player once the
    // title shows.
    void setFriendPlays(std::function<bool()> friendPlays);
    // The same at once, wherever the game is: a network game begins.
    void giveOpponentToFriend();

    // For the page: the speaker's next block, and the last picture shown.
    WebAudio& audio() { return audio_; }
    const uint32_t* picture() const { return canvas_.picture(); }

  private:
    // Takes the browser's events, the pads and the computer players' keys; true when key bytes
    // reached the PC.
    bool takeInput(pc::Pc& pc);
    bool deliver(pc::Pc& pc, const std::vector<uint8_t>& bytes);
    void presentIfVisible(pc::Pc& pc);
    // Shows the picture and sleeps until `until` (real time) at the latest; true when key
    // bytes arrived.
    bool yieldOnce(pc::Pc& pc, uint64_t until, bool wakeOnInput);
    // The keys the page answers itself (pause, volume, help, the opponent); true when the key
    // still reaches the PC.
    bool followPageKeys(int usage, bool pressed, bool repeat);
    void toggleHelp();
    void nextOpponent();
    void choose(OpponentChoice choice, bool byPlayer);
    bool friendPlays() const { return friendPlays_ && friendPlays_(); }
    // A computer chosen gives way once the title shows while a friend plays.
    void followFriend();
    // A notice over the picture for a while.
    void flash(std::string text, uint64_t micros);
    // A match began or ended, or a round's banner is shown.
    void followMode(pc::Pc& pc);
    // Bytes for the PC, unless it stands still.
    bool deliverUnlessPaused(pc::Pc& pc, const std::vector<uint8_t>& bytes);
    // The PC stops or goes on as the pause says: its clock and the speaker.
    void followPause(pc::Pc& pc);
    // Returns once the PC is no longer paused, waiting on the browser meanwhile.
    void holdWhilePaused(pc::Pc& pc);
    void changeVolume(int steps);
    void showNotices(uint64_t now);

    WebKeys keys_;
    WebPads pads_;
    WebAudio audio_;
    CanvasPresenter canvas_;
    uint64_t lastYield_ = 0;
    std::vector<int32_t> words_;
    PauseState pause_;
    std::function<void()> whilePaused_;
    bool keepPaceWhenHidden_ = false;
    PcClock clock_;
    uint16_t tone_ = 0;  // what the PC's speaker plays
    int volume_;
    std::string flashText_;
    uint64_t flashUntil_ = 0;
    std::string noticeShown_, topShown_;
    PadMode mode_ = PadMode::menu;
    bool helpShown_ = false;
    struct Chooser {
        OpponentChoice choice;
        std::function<bool()> onTitle;
        OpponentListener chosen;
    };
    std::optional<Chooser> chooser_;
    std::function<bool()> friendPlays_;
    PersonKeys persons_;
    uint64_t matchNoticeUntil_ = 0;
};

// The backend the page's callbacks reach; set while one exists.
WebBackend* activeBackend();

}  // namespace platform::web
