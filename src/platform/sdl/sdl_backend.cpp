#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/comfort_keys.h"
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
// A window being dragged to a new size changes it many times a second; the size is kept once it
// has stood this long (or at the end).
constexpr uint64_t sizeSaveDelayMicros = 700'000;
// How long into a round against the computer a line says so.
constexpr uint64_t matchNoticeMicros = 3'000'000;
}  // namespace

SdlBackend::SdlBackend(const PadLayout& pads) : persons_(pads) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // main() has its own
    // Without this SDL's window surface goes through OpenGL again, which is what the surface
    // path exists to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    saved_ = settings_ = loadSettings(settingsPath(), stderr);
    window_ = std::make_unique<Window>(settings_.window, settings_.fullScreen);
    openedAt_ = window_->windowedSize();
    eventWait_ = std::make_unique<EventWait>(window_->handle());
    SDL_StopTextInput();
    audio_ = std::make_unique<Audio>();
    audio_->setVolume(gainOf(settings_.volume));
    pads_ = std::make_unique<Gamepads>(pads);
}

SdlBackend::~SdlBackend() {
    close();
}

void SdlBackend::close() {
    if (window_) {
        windowResized();
        saveSettings();
    }
    pads_.reset();
    audio_.reset();
    eventWait_.reset();
    window_.reset();
    SDL_Quit();
}

uint64_t SdlBackend::now() {
    return clock_.at(monotonicMicros());
}

void SdlBackend::saveSettings() {
    if (!(settings_ == saved_) &&
        platform::sdl::saveSettings(settingsPath(), settings_, saveWarned_ ? nullptr : stderr)) {
        saved_ = settings_;
    } else if (!(settings_ == saved_)) {
        saveWarned_ = true;
    }
}

void SdlBackend::windowResized() {
    // A size the player never changed is not kept: the next desktop may suit a larger one.
    const WindowSize size = window_->windowedSize();
    if (!(size == openedAt_) && !(size == settings_.window)) {
        settings_.window = size;
        saveSizeAt_ = monotonicMicros() + sizeSaveDelayMicros;
    }
}

void SdlBackend::toggleFullScreen() {
    const bool was = window_->fullScreen();
    window_->toggleFullScreen();
    tracker_.invalidate();
    // Where the display has no full screen the player's choice stays as it was.
    if (window_->fullScreen() != was) {
        settings_.fullScreen = !was;
        saveSettings();
    }
}

void SdlBackend::setOpponentChooser(OpponentChoice current, std::function<bool()> onTitle,
                                    OpponentListener chosen) {
    chooser_ = Chooser{current, std::move(onTitle), std::move(chosen)};
    persons_.setComputerSeats(current.computerSeat);
}

void SdlBackend::nextOpponent() {
    if (!chooser_ || !chooser_->onTitle()) {
        return;
    }
    chooser_->choice = platform::nextOpponent(chooser_->choice);
    persons_.setComputerSeats(chooser_->choice.computerSeat);
    settings_.opponent = chooser_->choice;
    saveSettings();
    if (chooser_->chosen) {
        chooser_->chosen(chooser_->choice);
    }
}

void SdlBackend::toggleHelp() {
    platform::toggleHelp(pause_, helpShown_);
}

void SdlBackend::followMode(pc::Pc& pc) {
    mode_ = padModeOf(pc);
    // Each round's banner (the plain text screen within a match) says who plays, and the line
    // stays a moment into the round.
    if (mode_ == PadMode::play && chooser_ && chooser_->choice.computer() &&
        pc.video().rowsShown() <= 25) {
        matchNoticeUntil_ = monotonicMicros() + matchNoticeMicros;
    }
}

void SdlBackend::changeVolume(int step) {
    settings_.volume = steppedVolume(settings_.volume, step);
    if (audio_) {
        audio_->setVolume(gainOf(settings_.volume));
    }
    volumeShownUntil_ = monotonicMicros() + volumeShownMicros;
    saveSettings();
}

Overlay SdlBackend::overlay(uint64_t t, const pc::VideoCard& video) {
    Overlay shown;
    if (chooser_ && !stopped_) {
        if (chooser_->onTitle && chooser_->onTitle()) {
            shown.top = opponentTitleNotice(chooser_->choice);
        } else if (mode_ == PadMode::play && (t < matchNoticeUntil_ || pause_.paused())) {
            shown.top = opponentMatchNotice(chooser_->choice);
        }
    }
    if (t < volumeShownUntil_) {
        shown.middle = {volumeNotice(settings_.volume)};
    } else if (helpShown_ && pause_.paused()) {
        shown.middle = helpLines();
    } else if (const std::string paused = pause_.notice(); !paused.empty()) {
        shown.middle = {paused};
    } else if (network_ && !network_->notice().empty()) {
        shown.middle = {network_->notice()};
    }
    if (network_ && shown.top.empty()) {
        // Only where the screen shows nothing: the title's first lines.
        Overlay banner;
        banner.top = network_->banner();
        if (coversNothing(topArea(banner), video)) {
            shown.top = std::move(banner.top);
        }
    }
    return shown;
}

uint64_t SdlBackend::nextTimedChange(uint64_t t) const {
    uint64_t next = UINT64_MAX;
    for (const uint64_t at : {volumeShownUntil_, matchNoticeUntil_, saveSizeAt_}) {
        if (at > t) {
            next = std::min(next, at);
        }
    }
    return next;
}

void SdlBackend::followPause(pc::Pc& pc) {
    const uint64_t t = monotonicMicros();
    if (!pause_.paused()) {
        helpShown_ = false;
    }
    if (pause_.paused() && !clock_.stopped()) {
        clock_.stop(t);
        if (audio_ && tone_ != 0) {
            audio_->speaker(t, 0);
        }
        // Keys let go during the pause would otherwise stay held for the game (focus loss has
        // let them go already).
        if (pause_.cause() != PauseState::Cause::focusLost) {
            if (pads_) {
                pads_->forgetHeld();
            }
            deliver(pc, keys_.focusLost());
        }
    } else if (!pause_.paused() && clock_.stopped()) {
        clock_.start(t);
        if (audio_ && tone_ != 0) {
            audio_->speaker(t, tone_);
        }
    }
}

void SdlBackend::stop() {
    stopped_ = true;
    // The program still writes its report: on a clock that runs again, and never paused.
    pause_.set(false);
    clock_.start(monotonicMicros());
}

namespace {

constexpr uint64_t whilePausedServiceMicros = 20'000;

}  // namespace

void SdlBackend::holdWhilePaused(pc::Pc& pc) {
    if (stopped_) {
        return;
    }
    followPause(pc);
    while (pause_.paused()) {
        // Presents the overlay, ends on a close or a signal.
        waitOnce(pc, whilePaused_ ? monotonicMicros() + whilePausedServiceMicros : UINT64_MAX);
        if (whilePaused_) {
            whilePaused_();
        }
        followPause(pc);
    }
}

void SdlBackend::checkStop() {
    if (!stopped_ && terminationRequested()) {
        stop();
        throw pc::ProgramStop{pc::ProgramStop::Cause::terminated};
    }
}

bool SdlBackend::deliver(pc::Pc& pc, const std::vector<uint8_t>& bytes) {
    followMode(pc);
    for (uint8_t byte : persons_.filter(bytes, mode_)) {
        pc.keyboardController().receive(byte);
    }
    pc.deliverKeyboardInterrupts();
    return !bytes.empty();
}

bool SdlBackend::followPads(pc::Pc& pc) {
    followMode(pc);
    const bool sources = pollInputSources(pc);
    if (sources) {
        pc.deliverKeyboardInterrupts();
    }
    return (pads_ && deliver(pc, pads_->follow(padModeOf(pc)))) || sources;
}

bool SdlBackend::handle(pc::Pc& pc, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (!stopped_) {
                stop();
                throw pc::ProgramStop{pc::ProgramStop::Cause::windowClosed};
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyAction action = keys_.handle(
                KeyEvent{event.key.keysym.scancode, event.type == SDL_KEYDOWN,
                         event.key.repeat != 0, (event.key.keysym.mod & KMOD_ALT) != 0});
            if (action.toggleFullScreen && window_) {
                toggleFullScreen();
            }
            if (action.volumeStep != 0) {
                changeVolume(action.volumeStep);
            }
            if (action.toggleHelp && !stopped_) {
                toggleHelp();
            } else if (action.togglePause && !stopped_) {
                pause_.playerToggle();
            } else if (pause_.paused() && event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
                       !action.toggleFullScreen && action.volumeStep == 0) {
                pause_.keyPressed();
            } else if (network_ && event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                network_->keyPressed();
            }
            if (action.nextOpponent && !stopped_ && !pause_.paused()) {
                nextOpponent();
            }
            if (action.bytes.empty() || pause_.paused() || clock_.stopped()) {
                return false;  // a stopped PC takes no keys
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
                    if (padModeOf(pc) == PadMode::play && !stopped_) {
                        pause_.focusLost();
                    }
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (window_) {
                        windowResized();
                    }
                    tracker_.invalidate();
                    return false;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    tracker_.invalidate();
                    return false;
                default:
                    return false;
            }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN && !stopped_) {
                    pause_.playerToggle();
                }
                return false;  // the window's, like the Pause key
            }
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                pause_.keyPressed();
                if (network_) {
                    network_->keyPressed();
                }
            }
            [[fallthrough]];
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION: {
            if (!pads_) {
                return false;
            }
            const std::vector<uint8_t> bytes = pads_->handle(event, padModeOf(pc));
            return !pause_.paused() && !clock_.stopped() && deliver(pc, bytes);
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            tracker_.invalidate();
            return false;
        default:
            return false;
    }
}

bool SdlBackend::drainEvents(pc::Pc& pc, bool always) {
    bool input = followPads(pc);
    const uint64_t t = monotonicMicros();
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

void SdlBackend::presentIfChanged(pc::Pc& pc) {
    if (!window_) {
        return;
    }
    const uint64_t t = monotonicMicros();
    if (saveSizeAt_ != 0 && t >= saveSizeAt_) {
        saveSizeAt_ = 0;
        saveSettings();
    }
    Overlay shown = overlay(t, pc.video());
    const bool overlayChanged = !(shown == overlayShown_);
    if (tracker_.takeIfChanged(pc.video(), t) || overlayChanged) {
        if (window_->present(pc.video(), blinkVisibleAt(t), shown)) {
            overlayShown_ = std::move(shown);
        } else {
            tracker_.invalidate();
        }
        presented_ = true;
    }
    if (audio_) {
        audio_->idle(t);
    }
}

void SdlBackend::pump(pc::Pc& pc, pc::PumpReason reason) {
    if (reason == pc::PumpReason::tickRead && audio_) {
        audio_->newFrame();  // a frame's speaker steps are laid out from its own start
    }
    if (!window_) {
        return;
    }
    checkStop();
    drainEvents(pc);
    holdWhilePaused(pc);
    presentIfChanged(pc);
}

bool SdlBackend::waitOnce(pc::Pc& pc, uint64_t deadline) {
    const bool pads = pads_ && pads_->connected();
    // Only our own wait sees the pads. It needs a pump after a presentation, so with pads
    // plugged in that pump comes now.
    if (pads && presented_ && drainEvents(pc, true)) {
        checkStop();
        presentIfChanged(pc);
        return true;
    }
    const uint64_t t = monotonicMicros();
    waitFds_.clear();
    uint64_t until =
        std::min({deadline, tracker_.nextChangeBy(t), t + longestWaitMicros,
                  pads_ ? pads_->prepareWait(waitFds_, t) : UINT64_MAX, nextTimedChange(t)});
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
        const uint64_t after = monotonicMicros();
        const bool readPads = pads_ && pads_->finishWait(waitFds_, after);
        if (woke || readPads || after - lastPump_ >= pumpIntervalMicros) {
            input = drainEvents(pc, true);
        } else {
            lastLook_ = after;
        }
    } else {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeout) != 0) {
            input = handle(pc, event);
            input = drainEvents(pc, true) || input;
        } else if (pads) {
            input = drainEvents(pc, true);
        } else {
            lastLook_ = lastPump_ = monotonicMicros();  // SDL pumped and found nothing
            presented_ = false;
        }
    }
    checkStop();
    presentIfChanged(pc);
    return input;
}

void SdlBackend::waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) {
    if (!window_ || stopped_) {
        return;
    }
    checkStop();
    const bool input = drainEvents(pc);
    holdWhilePaused(pc);
    presentIfChanged(pc);
    if (input && wakeOnInput) {
        return;
    }
    while (now() < deadline) {
        if (waitOnce(pc, clock_.realOf(deadline)) && wakeOnInput) {
            return;
        }
        holdWhilePaused(pc);
    }
}

void SdlBackend::waitForInput(pc::Pc& pc) {
    if (!window_ || stopped_) {
        SDL_Delay(static_cast<Uint32>(longestWaitMicros / 1000));  // nothing will come
        return;
    }
    checkStop();
    const bool input = drainEvents(pc);
    holdWhilePaused(pc);
    presentIfChanged(pc);
    if (input) {
        return;
    }
    while (!waitOnce(pc, UINT64_MAX)) {
        holdWhilePaused(pc);
    }
}

void SdlBackend::speaker(uint16_t hz) {
    tone_ = hz;
    if (audio_ && !clock_.stopped()) {
        audio_->speaker(monotonicMicros(), hz);  // the sound device runs on the real clock
    }
}

void SdlBackend::deliverHeldModifiers(pc::Pc& pc) {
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
