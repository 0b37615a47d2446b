#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/clock.h"
#include "platform/sdl/termination.h"

namespace platform::sdl {

namespace {

// A wait without deadline still looks at the termination flag this often, in case SDL's own
// wait sleeps through the signal.
constexpr uint64_t longestWaitMicros = 100'000;
// The game polls far more often than a key could need; reading the window system's queue costs
// system calls.
constexpr uint64_t lookIntervalMicros = 1'000;
// SDL does some housekeeping when it pumps (the screen saver, for one).
constexpr uint64_t pumpIntervalMicros = 250'000;

}  // namespace

SdlBackend::SdlBackend(const PadLayout& pads) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // main() has its own
    // Without this SDL's window surface goes through OpenGL again, which is what the surface
    // path exists to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    window_ = std::make_unique<Window>();
    eventWait_ = std::make_unique<EventWait>(window_->handle());
    SDL_StopTextInput();
    audio_ = std::make_unique<Audio>();
    pads_ = std::make_unique<Gamepads>(pads);
}

SdlBackend::~SdlBackend() {
    close();
}

void SdlBackend::close() {
    pads_.reset();
    audio_.reset();
    eventWait_.reset();
    window_.reset();
    SDL_Quit();
}

uint64_t SdlBackend::now() {
    return monotonicMicros();
}

void SdlBackend::checkStop() {
    if (!stopped_ && terminationRequested()) {
        stopped_ = true;
        throw ProgramStop{ProgramStop::Cause::terminated};
    }
}

bool SdlBackend::deliver(Pc& pc, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) {
        pc.keyboardController().receive(byte);
    }
    pc.deliverKeyboardInterrupts();
    return !bytes.empty();
}

bool SdlBackend::followPads(Pc& pc) {
    const bool sources = pollInputSources(pc);
    if (sources) {
        pc.deliverKeyboardInterrupts();
    }
    return (pads_ && deliver(pc, pads_->follow(padModeOf(pc)))) || sources;
}

bool SdlBackend::handle(Pc& pc, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (!stopped_) {
                stopped_ = true;
                throw ProgramStop{ProgramStop::Cause::windowClosed};
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyAction action = keys_.handle(
                KeyEvent{event.key.keysym.scancode, event.type == SDL_KEYDOWN,
                         event.key.repeat != 0, (event.key.keysym.mod & KMOD_ALT) != 0});
            if (action.toggleFullScreen && window_) {
                window_->toggleFullScreen();
                tracker_.invalidate();
            }
            if (action.bytes.empty()) {
                return false;
            }
            deliver(pc, action.bytes);
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (pads_) {
                        pads_->forgetHeld();
                    }
                    deliver(pc, keys_.focusLost());
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    tracker_.invalidate();
                    return false;
                default:
                    return false;
            }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            return pads_ && deliver(pc, pads_->handle(event, padModeOf(pc)));
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            tracker_.invalidate();
            return false;
        default:
            return false;
    }
}

bool SdlBackend::drainEvents(Pc& pc, bool always) {
    bool input = followPads(pc);
    const uint64_t t = now();
    if (!always && t - lastLook_ < lookIntervalMicros && t - lastPump_ < pumpIntervalMicros) {
        return input;
    }
    lastLook_ = lastPump_ = t;
    presented_ = false;
    if (pads_) {
        pads_->update();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        input = handle(pc, event) || input;
    }
    return input;
}

void SdlBackend::presentIfChanged(Pc& pc) {
    if (!window_) {
        return;
    }
    const uint64_t t = now();
    if (tracker_.takeIfChanged(pc.video(), t)) {
        if (!window_->present(pc.video(), blinkVisibleAt(t))) {
            tracker_.invalidate();
        }
        presented_ = true;
    }
    if (audio_) {
        audio_->idle(t);
    }
}

void SdlBackend::pump(Pc& pc, PumpReason) {
    if (!window_) {
        return;
    }
    checkStop();
    drainEvents(pc);
    presentIfChanged(pc);
}

bool SdlBackend::waitOnce(Pc& pc, uint64_t deadline) {
    const bool pads = pads_ && pads_->connected();
    // Only our own wait sees the pads. It needs a pump after a presentation, so with pads
    // plugged in that pump comes now.
    if (pads && presented_ && drainEvents(pc, true)) {
        checkStop();
        presentIfChanged(pc);
        return true;
    }
    const uint64_t t = now();
    waitFds_.clear();
    uint64_t until = std::min({deadline, tracker_.nextChangeBy(t), t + longestWaitMicros,
                               pads_ ? pads_->prepareWait(waitFds_, t) : UINT64_MAX});
    // Our own wait is only sound while nothing can be queued already: SDL's queue is empty and
    // no presentation since the last pump can have read events off the connection.
    const bool ownWait =
        eventWait_->available() && !presented_ &&
        SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
    if (pads && !ownWait) {
        until = std::min(until, t + Gamepads::unwatchedLookMicros);  // SDL's wait misses them
    }
    // Whole milliseconds, rounded up, so the wait never ends before the deadline it serves.
    const uint64_t micros = until > t ? until - t : 0;
    const int timeout = static_cast<int>(std::max<uint64_t>(1, (micros + 999) / 1000));
    bool input = false;
    if (ownWait) {
        const bool woke = eventWait_->wait(timeout, waitFds_);
        const bool readPads = pads_ && pads_->finishWait(waitFds_, now());
        if (woke || readPads || now() - lastPump_ >= pumpIntervalMicros) {
            input = drainEvents(pc, true);
        } else {
            lastLook_ = now();
        }
    } else {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeout) != 0) {
            input = handle(pc, event);
            input = drainEvents(pc, true) || input;
        } else if (pads) {
            input = drainEvents(pc, true);
        } else {
            lastLook_ = lastPump_ = now();  // SDL pumped and found nothing
            presented_ = false;
        }
    }
    checkStop();
    presentIfChanged(pc);
    return input;
}

void SdlBackend::waitUntil(Pc& pc, uint64_t deadline, bool wakeOnInput) {
    if (!window_ || stopped_) {
        return;
    }
    checkStop();
    const bool input = drainEvents(pc);
    presentIfChanged(pc);
    if (input && wakeOnInput) {
        return;
    }
    while (now() < deadline) {
        if (waitOnce(pc, deadline) && wakeOnInput) {
            return;
        }
    }
}

void SdlBackend::waitForInput(Pc& pc) {
    if (!window_ || stopped_) {
        SDL_Delay(static_cast<Uint32>(longestWaitMicros / 1000));  // nothing will come
        return;
    }
    checkStop();
    const bool input = drainEvents(pc);
    presentIfChanged(pc);
    if (input) {
        return;
    }
    while (!waitOnce(pc, UINT64_MAX)) {
    }
}

void SdlBackend::speaker(uint16_t hz) {
    if (audio_) {
        audio_->speaker(now(), hz);
    }
}

void SdlBackend::deliverHeldModifiers(Pc& pc) {
    // SDL learns which keys are down when the window gets the keyboard; give it a moment. A
    // close request meanwhile is left for the program's first pump.
    const uint64_t giveUp = now() + 250'000;
    bool focused = false;
    SDL_Event event;
    for (;;) {
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                SDL_PushEvent(&event);
                return;
            }
            focused = focused || (event.type == SDL_WINDOWEVENT &&
                                  event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            handle(pc, event);
        }
        if (focused || now() >= giveUp) {
            break;
        }
        SDL_WaitEventTimeout(nullptr, 10);
    }
    deliver(pc, keys_.heldAtStart(SDL_GetModState()));
}

}  // namespace platform::sdl
