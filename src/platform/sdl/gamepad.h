// Gamepads through SDL's game-controller interface, plugged in and out at any time. SDL's events
// become the pad mapper's input; the mapper decides what they mean.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>
#include <poll.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pad_mapper.h"

namespace platform::sdl {

// The pad mapper's control for an SDL button or axis.
std::optional<PadControl> padControlOf(SDL_GameControllerButton button);
std::optional<PadAxis> padAxisOf(SDL_GameControllerAxis axis);

class Gamepads {
  public:
    // Opens SDL's game-controller subsystem; without it there are simply no pads.
    explicit Gamepads(const PadLayout& layout);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    bool connected() const { return !open_.empty(); }
    // Reads the pads and looks for new ones. SDL does not do it by itself here: with its own
    // reading on, its timed wait turns into a loop of 1 ms sleeps while any pad is plugged in.
    void update();
    // One SDL event; the bytes for the keyboard controller when it was a pad's.
    std::vector<uint8_t> handle(const SDL_Event& event, PadMode mode);
    // The program may have switched between the menu and a match.
    std::vector<uint8_t> follow(PadMode mode) { return mapper_.setMode(mode); }
    // The keyboard controller was told every key is up.
    void forgetHeld() { mapper_.forgetHeld(); }

    // A wait is coming: the pads' devices to watch are appended to `fds`. Returns the time
    // (microseconds) by which the wait must end so the pads are looked at, or UINT64_MAX.
    uint64_t prepareWait(std::vector<pollfd>& fds, uint64_t now);
    // After the wait, with `fds` as it returned: takes in what woke it. True when the pads must
    // be read now.
    bool finishWait(const std::vector<pollfd>& fds, uint64_t now);
    // How often pads are looked at when their devices cannot be watched.
    static constexpr uint64_t unwatchedLookMicros = 10'000;

  private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        int wakeFd;  // our own reader of the pad's device, or -1
    };

    // Opens the pad; its id, also when it was open already.
    std::optional<SDL_JoystickID> add(int deviceIndex);
    void remove(SDL_JoystickID id);
    bool anyUnwatched() const;

    bool initialised_ = false;
    std::vector<Pad> open_;
    PadMapper mapper_;
    uint64_t quietUntil_ = 0;  // device data is taken in at most this often
};

}  // namespace platform::sdl
