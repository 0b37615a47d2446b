#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "pc/cp437.h"
#include "platform/comfort_keys.h"
#include "platform/renderer.h"
#include "platform/volume.h"
#include "platform/web/browser.h"

namespace platform::web {

namespace {

WebBackend* active = nullptr;

// Gamepads are only ever looked at, so while one is plugged in a wait ends this often.
constexpr uint64_t padLookMicros = 16'000;
// A wait with nothing to wait for still ends now and then: nothing depends on it.
constexpr uint64_t longestWaitMicros = 1'000'000;
// Work that never waits would freeze the page: past this it gets a turn anyway.
constexpr uint64_t longestBusyMicros = 100'000;
constexpr uint64_t hiddenWaitMicros = 1'000'000;
// How often a pause of a network game looks whether the other side went on.
constexpr uint64_t pausedLinkMicros = 25'000;
constexpr int maxEvents = 256;
constexpr int maxPads = 4;

// Each round's banner against the computer says who plays; the line stays a moment into the round.
constexpr uint64_t matchNoticeMicros = 3'000'000;
// Why the chooser chose nothing, long enough to read twice.
constexpr uint64_t friendNoticeMicros = 4'000'000;

// The notices' characters of code page 437 as the page shows them.
std::string pageText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (static_cast<uint8_t>(c)) {
            case pc::cp437::fullBlock:
                out += "\u2588";
                break;
            case pc::cp437::lightShade:
                out += "\u2591";
                break;
            default:
                out += static_cast<uint8_t>(c) < 0x80 ? c : '?';
        }
    }
    return out;
}

}  // namespace

WebBackend* activeBackend() {
    return active;
}

WebBackend::WebBackend(const PadLayout& pads) : pads_(pads), persons_(pads) {
    active = this;
    lastYield_ = realNow();
    const int stored = zw_stored_volume();
    volume_ = validVolume(stored) ? stored : fullVolume;  // whatever else is there, the default
    audio_.setVolume(gainOf(volume_));
}

WebBackend::~WebBackend() {
    active = nullptr;
}

uint64_t WebBackend::realNow() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

uint64_t WebBackend::now() {
    return clock_.at(realNow());
}

bool WebBackend::deliver(pc::Pc& pc, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) {
        pc.keyboardController().receive(byte);
    }
    pc.deliverKeyboardInterrupts();
    return !bytes.empty();
}

bool WebBackend::deliverUnlessPaused(pc::Pc& pc, const std::vector<uint8_t>& bytes) {
    return !pause_.paused() && !clock_.stopped() && deliver(pc, bytes);  // a stopped PC takes none
}

bool WebBackend::followPageKeys(int usage, bool pressed, bool repeat) {
    // F11 and Alt+Enter never come here: the page keeps them.
    const ComfortKey key = comfortKeyOf(usage, false);
    if (!pressed) {
        return key.reachesPc;
    }
    switch (key.comfort) {
        case Comfort::pause:
            if (!repeat) {
                helpShown_ = false;
                pause_.playerToggle();
            }
            return key.reachesPc;
        case Comfort::louder:
        case Comfort::softer:
            changeVolume(key.comfort == Comfort::louder ? 1 : -1);
            return key.reachesPc;
        case Comfort::help:
            if (!repeat) {
                toggleHelp();
            }
            return key.reachesPc;
        case Comfort::opponent:
            if (!repeat && !pause_.paused()) {
                nextOpponent();
            }
            break;
        default:
            break;
    }
    if (!repeat) {
        pause_.keyPressed();
    }
    return key.reachesPc;
}

// As in the window: the help pauses the game while it is shown.
void WebBackend::toggleHelp() {
    platform::toggleHelp(pause_, helpShown_);
}

void WebBackend::setOpponentChooser(OpponentChoice current, std::function<bool()> onTitle,
                                    OpponentListener chosen) {
    chooser_ = Chooser{current, std::move(onTitle), std::move(chosen)};
    persons_.setComputerSeats(current.computerSeat);
    zw_computer_seat(current.computerSeat);
}

void WebBackend::nextOpponent() {
    if (!chooser_ || !chooser_->onTitle()) {
        return;  // only the title's menu reads no O
    }
    if (friendPlays()) {
        flash(friendKeepsOpponentNotice(), friendNoticeMicros);
        return;
    }
    choose(platform::nextOpponent(chooser_->choice), true);
}

void WebBackend::choose(OpponentChoice choice, bool byPlayer) {
    chooser_->choice = choice;
    persons_.setComputerSeats(choice.computerSeat);
    zw_computer_seat(choice.computerSeat);
    if (chooser_->chosen) {
        chooser_->chosen(choice, byPlayer);
    }
}

void WebBackend::setFriendPlays(std::function<bool()> friendPlays) {
    friendPlays_ = std::move(friendPlays);
}

void WebBackend::giveOpponentToFriend() {
    if (chooser_ && chooser_->choice.computer()) {
        choose(OpponentChoice{}, false);
        flash(computerGaveWayNotice(), friendNoticeMicros);
    }
}

// Only on the title: in a match the computer's tank would stop, or take the other key set,
// mid-round.
void WebBackend::followFriend() {
    if (chooser_ && chooser_->choice.computer() && chooser_->onTitle() && friendPlays()) {
        giveOpponentToFriend();
    }
}

void WebBackend::followMode(pc::Pc& pc) {
    const PadMode mode = padModeOf(pc);
    if (mode != mode_) {
        mode_ = mode;
        zw_match_running(mode == PadMode::play ? 1 : 0);
    }
    if (mode == PadMode::play && chooser_ && chooser_->choice.computer() &&
        pc.video().rowsShown() <= 25) {
        matchNoticeUntil_ = realNow() + matchNoticeMicros;
    }
}

void WebBackend::changeVolume(int steps) {
    volume_ = steppedVolume(volume_, steps);
    audio_.setVolume(gainOf(volume_));
    zw_store_volume(volume_);
    flash(volumeNotice(volume_), volumeShownMicros);
}

void WebBackend::flash(std::string text, uint64_t micros) {
    flashText_ = std::move(text);
    flashUntil_ = realNow() + micros;
}

void WebBackend::showNotices(uint64_t t) {
    if (!pause_.paused()) {
        helpShown_ = false;
    }
    std::string middle;
    if (t < flashUntil_) {
        middle = flashText_;
    } else if (helpShown_) {
        for (const std::string& line : helpLines()) {
            middle += (middle.empty() ? "" : "\n") + line;
        }
    } else {
        middle = pause_.notice();
    }
    if (middle != noticeShown_) {
        zw_notice(pageText(middle).c_str());
        noticeShown_ = std::move(middle);
    }
    std::string top;
    if (chooser_) {
        if (chooser_->onTitle && chooser_->onTitle()) {
            top = friendPlays() ? friendTitleNotice() : opponentTitleNotice(chooser_->choice);
        } else if (mode_ == PadMode::play && (t < matchNoticeUntil_ || pause_.paused())) {
            top = opponentMatchNotice(chooser_->choice);
        }
    }
    if (top != topShown_) {
        zw_status(pageText(top).c_str());
        topShown_ = std::move(top);
    }
}

void WebBackend::followPause(pc::Pc& pc) {
    const uint64_t t = realNow();
    if (pause_.paused() && !clock_.stopped()) {
        clock_.stop(t);
        if (tone_ != 0) {
            audio_.speaker(t, 0);
        }
        // Keys let go during the pause would otherwise stay held for the game (focus loss has
        // let them go already).
        if (pause_.cause() != PauseState::Cause::focusLost) {
            pads_.forgetHeld();
            deliver(pc, persons_.filter(keys_.allUp(), mode_));
        }
    } else if (!pause_.paused() && clock_.stopped()) {
        clock_.start(t);
        speaker(tone_);
    }
}

void WebBackend::holdWhilePaused(pc::Pc& pc) {
    followPause(pc);
    while (pause_.paused()) {
        // Shows the notice, wakes on the page's events (and looks at the link now and then).
        yieldOnce(pc, whilePaused_ ? realNow() + pausedLinkMicros : UINT64_MAX, true);
        if (whilePaused_) {
            whilePaused_();
        }
        followPause(pc);
    }
}

bool WebBackend::takeInput(pc::Pc& pc) {
    followMode(pc);
    // Against the computer the person's keys and pads steer the person's tank alone.
    bool input = deliverUnlessPaused(pc, persons_.filter(pads_.follow(mode_), mode_));
    // As on every backend the computer looks at each pump, so it acts on the same frames.
    if (!pause_.paused() && !clock_.stopped() && pollInputSources(pc)) {
        pc.deliverKeyboardInterrupts();
        input = true;
    }
    words_.resize(maxEvents);
    bool lookAtPads = false;
    for (;;) {
        const int count = zw_take_events(words_.data(), maxEvents);
        for (int i = 0; i < count; i++) {
            const auto word = static_cast<uint32_t>(words_[i]);
            switch (static_cast<BrowserEvent>(word >> 24)) {
                case BrowserEvent::key: {
                    const int usage = static_cast<int>(word & 0xFF);
                    const bool pressed = (word & 0x100) != 0;
                    if (followPageKeys(usage, pressed, (word & 0x200) != 0)) {
                        input = deliverUnlessPaused(
                                    pc, persons_.filter(keys_.handle(usage, pressed), mode_)) ||
                                input;
                    }
                    break;
                }
                case BrowserEvent::allKeysUp:
                    if (zw_page_visible() == 0) {
                        audio_.speaker(realNow(), 0);  // hidden: no tone goes on meanwhile
                    }
                    pads_.forgetHeld();
                    input = deliver(pc, persons_.filter(keys_.allUp(), mode_)) || input;
                    if (padModeOf(pc) == PadMode::play) {
                        pause_.focusLost();
                    }
                    break;
                case BrowserEvent::canvasChanged:
                    canvas_.invalidate();
                    break;
                case BrowserEvent::padsChanged:
                    lookAtPads = true;
                    break;
            }
        }
        if (count < maxEvents) {
            break;
        }
    }
    if (lookAtPads || pads_.connected()) {
        words_.resize(maxPads * padStateWords);
        const int count = zw_pads(words_.data(), maxPads);
        input = deliverUnlessPaused(
                    pc, persons_.filter(pads_.update(words_.data(), count, mode_), mode_)) ||
                input;
    }
    return input;
}

void WebBackend::presentIfVisible(pc::Pc& pc) {
    const uint64_t t = realNow();
    audio_.idle(t);
    showNotices(t);
    if (zw_page_visible() == 0) {
        return;  // a hidden tab draws nothing; it is drawn whole when shown again
    }
    canvas_.present(pc.video(), blinkVisibleAt(t));
}

bool WebBackend::yieldOnce(pc::Pc& pc, uint64_t until, bool wakeOnInput) {
    followFriend();
    presentIfVisible(pc);
    const uint64_t t = realNow();
    if (blinkMatters(pc.video())) {
        until = std::min(until, nextBlinkChange(t));
    }
    if (flashUntil_ > t) {
        until = std::min(until, flashUntil_);  // to take the notice away
    }
    if (pads_.connected()) {
        until = std::min(until, t + padLookMicros);
    }
    until = std::min(until, t + longestWaitMicros);
    if (zw_page_visible() == 0 && !keepPaceWhenHidden_) {
        // Nobody sees or plays a hidden tab: the game moves on a frame a second, as browsers
        // throttle such tabs anyway, until the tab is shown again (which ends the wait).
        until = std::max(until, t + hiddenWaitMicros);
    }
    zw_wait(until > t ? static_cast<double>(until - t) / 1000.0 : 0.0, wakeOnInput ? 1 : 0);
    lastYield_ = realNow();
    return takeInput(pc);
}

void WebBackend::pump(pc::Pc& pc, pc::PumpReason reason) {
    if (reason == pc::PumpReason::tickRead) {
        audio_.newFrame();  // a frame's speaker steps are laid out from its own start
    }
    if (realNow() - lastYield_ > longestBusyMicros) {
        yieldOnce(pc, realNow(), false);
    } else {
        takeInput(pc);
    }
    holdWhilePaused(pc);
}

void WebBackend::waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) {
    const bool input = takeInput(pc);
    holdWhilePaused(pc);
    if (input && wakeOnInput) {
        return;
    }
    while (now() < deadline) {
        if (yieldOnce(pc, clock_.realOf(deadline), wakeOnInput) && wakeOnInput) {
            return;
        }
        holdWhilePaused(pc);
    }
}

void WebBackend::waitForInput(pc::Pc& pc) {
    const bool input = takeInput(pc);
    holdWhilePaused(pc);
    if (input) {
        return;
    }
    while (!yieldOnce(pc, UINT64_MAX, true)) {
        holdWhilePaused(pc);
    }
}

void WebBackend::speaker(uint16_t hz) {
    tone_ = hz;
    if (clock_.stopped()) {
        return;  // the pause's end sounds it
    }
    // A hidden tab runs a frame a second: its sounds would drone on. It stays silent.
    audio_.speaker(realNow(), zw_page_visible() != 0 ? hz : 0);
}

}  // namespace platform::web

// The page's audio output asks for its next block; `leadMilliseconds`: how long until it sounds.
extern "C" EMSCRIPTEN_KEEPALIVE const float* zirkovad_audio_fill(int count, int rate,
                                                                 double leadMilliseconds) {
    platform::web::WebBackend* backend = platform::web::activeBackend();
    if (backend == nullptr || count <= 0 || rate <= 0) {
        return nullptr;
    }
    const uint64_t start = platform::web::WebBackend::realNow() +
                           static_cast<uint64_t>(std::max(0.0, leadMilliseconds) * 1000);
    return backend->audio().fill(count, rate, start);
}

// The PC's clock in microseconds, for tests of the pause.
extern "C" EMSCRIPTEN_KEEPALIVE double zirkovad_pc_micros() {
    platform::web::WebBackend* backend = platform::web::activeBackend();
    return backend == nullptr ? -1 : static_cast<double>(backend->now());
}

// The picture last shown, 640 x 400 RGBA, for tests that compare it with the runner's.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* zirkovad_picture() {
    platform::web::WebBackend* backend = platform::web::activeBackend();
    return backend == nullptr ? nullptr : backend->picture();
}
