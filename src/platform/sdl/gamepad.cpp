/*
 * Turns SDL controller events into bytes through mapper_, and lets the program sleep until a pad
 * reports. handle() opens and closes pads as SDL announces them; open_ keeps each controller
 * together with wakeFd, a second descriptor on its device, or -1 where there is none. Around a
 * sleep, prepareWait() supplies descriptors and a deadline, then finishWait() empties those that
 * fired and tells whether the pads need a look. That look is update(), which has SDL read its own
 * copy of the data.
 */
#include "platform/sdl/gamepad.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform::sdl {

namespace {

// A device that reports all the time (some pads stream their state) wakes the program at most
// this often; a press then waits this long at worst, far less than a frame.
constexpr uint64_t wakeSpacingMicros = 8'000;

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// A reader of our own on the pad's device: the kernel gives every reader the same events, so it
// can wake our wait while SDL reads its own copy.
int openWakeFd(SDL_GameController* controller) {
    const char* path = SDL_GameControllerPath(controller);
    if (path == nullptr || path[0] != '/') {
        return -1;  // a pad without a device node of its own: looked at every few milliseconds
    }
    // A failed open also gives -1, so such a pad is treated like one without a node.
    return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Throws the data away, since SDL reads the same events through its own descriptor; left unread,
// they would make the next poll() return at once. The loop ends when read() gives 0 or -1, which
// relies on O_NONBLOCK: a blocking descriptor would hang here once empty.
void drain(int fd) {
    char buffer[1024];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

// A button missing from the table gives nullopt, and handle() then drops its event.
std::optional<PadControl> padControlOf(SDL_GameControllerButton button) {
    static constexpr std::pair<SDL_GameControllerButton, PadControl> table[] = {
        {SDL_CONTROLLER_BUTTON_A, PadControl::south},
        {SDL_CONTROLLER_BUTTON_B, PadControl::east},
        {SDL_CONTROLLER_BUTTON_X, PadControl::west},
        {SDL_CONTROLLER_BUTTON_Y, PadControl::north},
        {SDL_CONTROLLER_BUTTON_BACK, PadControl::back},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadControl::guide},
        {SDL_CONTROLLER_BUTTON_START, PadControl::start},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadControl::leftStick},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadControl::rightStick},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadControl::leftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadControl::rightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadControl::dpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadControl::dpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::dpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::dpadRight},
        {SDL_CONTROLLER_BUTTON_MISC1, PadControl::misc},
        {SDL_CONTROLLER_BUTTON_PADDLE1, PadControl::paddle1},
        {SDL_CONTROLLER_BUTTON_PADDLE2, PadControl::paddle2},
        {SDL_CONTROLLER_BUTTON_PADDLE3, PadControl::paddle3},
        {SDL_CONTROLLER_BUTTON_PADDLE4, PadControl::paddle4},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, PadControl::touchpad},
    };
    for (const auto& [sdl, control] : table) {
        if (sdl == button) {
            return control;
        }
    }
    return std::nullopt;
}

std::optional<PadAxis> padAxisOf(SDL_GameControllerAxis axis) {
    static constexpr std::pair<SDL_GameControllerAxis, PadAxis> table[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::leftX},
        {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::leftY},
        {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::rightX},
        {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::rightY},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::leftTrigger},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::rightTrigger},
    };
    for (const auto& [sdl, padAxis] : table) {
        if (sdl == axis) {
            return padAxis;
        }
    }
    return std::nullopt;
}

Gamepads::Gamepads(const PadLayout& layout) : mapper_(layout) {
    // SDL's event pump then leaves the pads alone, so it takes update() to bring in their events.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // By position: the south button fires whatever the pad's maker printed on it.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // On failure the flag stays false, which makes update() do nothing and keeps the destructor
    // from quitting a subsystem that never started.
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Pads already plugged in are announced as added events.
}

Gamepads::~Gamepads() {
    for (const Pad& pad : open_) {
        if (pad.wakeFd >= 0) {
            close(pad.wakeFd);
        }
        SDL_GameControllerClose(pad.controller);
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void Gamepads::update() {
    if (initialised_) {
        SDL_GameControllerUpdate();
    }
}

// Takes a device index, which can shift as pads come and go, and returns the instance id, which
// stays with the pad while it is connected and identifies it in open_.
std::optional<SDL_JoystickID> Gamepads::add(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return std::nullopt;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts repeated opens of one device, so a second one has to be given back or the pad
    // would stay open after remove().
    for (const Pad& pad : open_) {
        if (pad.id == id) {
            SDL_GameControllerClose(controller);  // announced twice: opened once is enough
            return id;
        }
    }
    open_.push_back({controller, id, openWakeFd(controller)});
    return id;
}

void Gamepads::remove(SDL_JoystickID id) {
    const auto pad =
        std::find_if(open_.begin(), open_.end(), [id](const Pad& p) { return p.id == id; });
    if (pad == open_.end()) {
        return;
    }
    if (pad->wakeFd >= 0) {
        close(pad->wakeFd);
    }
    SDL_GameControllerClose(pad->controller);
    open_.erase(pad);
}

std::vector<uint8_t> Gamepads::handle(const SDL_Event& event, PadMode mode) {
    std::optional<PadInput> input;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index in this event but an instance id in the others handled
            // here.
            if (const auto id = add(event.cdevice.which)) {
                input = PadInput{PadInput::Kind::added, *id};
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove(event.cdevice.which);
            input = PadInput{PadInput::Kind::removed, event.cdevice.which};
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto control =
                    padControlOf(static_cast<SDL_GameControllerButton>(event.cbutton.button))) {
                input = PadInput{PadInput::Kind::button, event.cbutton.which, *control,
                                 event.cbutton.state == SDL_PRESSED};
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (const auto axis =
                    padAxisOf(static_cast<SDL_GameControllerAxis>(event.caxis.axis))) {
                // `south` and `false` only fill the button members that come before the axis.
                input = PadInput{
                    PadInput::Kind::axis, event.caxis.which, PadControl::south, false, *axis,
                    event.caxis.value};
            }
            break;
        default:
            break;
    }
    if (!input) {
        return {};
    }
    // The mode is set first so that the input is mapped under it, and bytes from the switch itself
    // precede the input's. Events that gave no input have returned already, without passing on the
    // mode.
    std::vector<uint8_t> bytes = mapper_.setMode(mode);
    append(bytes, mapper_.apply(*input));
    return bytes;
}

bool Gamepads::anyUnwatched() const {
    return std::any_of(open_.begin(), open_.end(), [](const Pad& p) { return p.wakeFd < 0; });
}

// Returns the time by which to wake even if no descriptor fires, UINT64_MAX meaning no deadline.
// Within the quiet time no descriptors are added, so a constantly reporting pad can't cut the
// sleep short: after data at 100000, a call at 103000 returns 108000 at the latest. Data arriving
// meanwhile stays unread in the descriptor and wakes the first poll after that.
uint64_t Gamepads::prepareWait(std::vector<pollfd>& fds, uint64_t now) {
    if (open_.empty()) {
        return UINT64_MAX;
    }
    uint64_t by = anyUnwatched() ? now + unwatchedLookMicros : UINT64_MAX;
    if (now < quietUntil_) {
        return std::min(by, quietUntil_);
    }
    for (const Pad& pad : open_) {
        if (pad.wakeFd >= 0) {
            fds.push_back({pad.wakeFd, POLLIN, 0});
        }
    }
    return by;
}

bool Gamepads::finishWait(const std::vector<pollfd>& fds, uint64_t now) {
    bool data = false;
    for (const pollfd& polled : fds) {
        const auto pad = std::find_if(open_.begin(), open_.end(),
                                      [&](const Pad& p) { return p.wakeFd == polled.fd; });
        // Entries are matched by descriptor, so one that belongs to no open pad is skipped.
        if (pad == open_.end() || polled.revents == 0) {
            continue;
        }
        data = true;
        if ((polled.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            close(pad->wakeFd);  // unplugged: SDL will tell, meanwhile nothing to watch
            // With -1 the pad counts as unwatched, so prepareWait() sets short deadlines until
            // remove() drops it, and neither remove() nor the destructor closes the descriptor
            // twice.
            pad->wakeFd = -1;
        } else {
            drain(pad->wakeFd);
        }
    }
    if (data) {
        quietUntil_ = now + wakeSpacingMicros;
    }
    // An unwatched pad can't signal its data, so while one is open the answer is to look after
    // every wait.
    return data || anyUnwatched();
}

}  // namespace platform::sdl
