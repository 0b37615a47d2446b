// Pausing the emulated PC: who paused it, and the clock the PC sees, which stands still
// meanwhile so that the game finds no jump of ticks afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class PauseState {
  public:
    enum class Cause : uint8_t { none, player, focusLost, remote };

    bool paused() const { return cause_ != Cause::none; }
    Cause cause() const { return cause_; }

    // The local player's doing: the Pause key or a pad's guide button (again to go on), and
    // the window or page losing the keyboard in a match. Any key goes on after a pause of focus
    // loss, since the player may have no Pause key.
    void playerToggle();
    void focusLost();
    void keyPressed();

    // Whether losing the keyboard pauses (it does by default). A network game leaves it off:
    // the other player is not at this screen, and the keys are let go all the same.
    void setPauseOnFocusLoss(bool on) { pauseOnFocusLoss_ = on; }

    // From outside the backend (a network peer): the listener is not told.
    void set(bool paused);
    // In a network game: the tanks of this side and of the other, so that the notice says who
    // paused.
    void setTanks(std::string ours, std::string theirs) {
        ourTank_ = std::move(ours);
        theirTank_ = std::move(theirs);
    }
    // What the player is told while paused; empty when not.
    std::string notice() const;
    // Told of every pause and resume the local player makes, for a network layer to pass on.
    void setListener(std::function<void(bool paused)> listener) { listener_ = std::move(listener); }

  private:
    void change(Cause cause, bool local);

    Cause cause_ = Cause::none;
    bool pauseOnFocusLoss_ = true;
    std::string ourTank_, theirTank_;
    std::function<void(bool)> listener_;
};

// H shows or hides the help, which pauses the game while it is shown; a pause of the player's
// own that was on before stays on after the help.
void toggleHelp(PauseState& pause, bool& helpShown);

// Microseconds as the PC sees them: the real clock less the time spent paused.
class PcClock {
  public:
    uint64_t at(uint64_t real) const { return (stopped_ ? stoppedAt_ : real) - lost_; }
    void stop(uint64_t real);
    void start(uint64_t real);
    bool stopped() const { return stopped_; }
    // A moment of the PC's clock on the real one (while running).
    uint64_t realOf(uint64_t pcTime) const {
        return pcTime >= UINT64_MAX - lost_ ? UINT64_MAX : pcTime + lost_;
    }

  private:
    bool stopped_ = false;
    uint64_t stoppedAt_ = 0;
    uint64_t lost_ = 0;
};

}  // namespace platform
