#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/renderer.h"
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
constexpr int maxEvents = 256;
constexpr int maxPads = 4;

}  // namespace

WebBackend* activeBackend() {
    return active;
}

WebBackend::WebBackend(const PadLayout& pads) : pads_(pads) {
    active = this;
    lastYield_ = now();
}

WebBackend::~WebBackend() {
    active = nullptr;
}

uint64_t WebBackend::now() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

bool WebBackend::deliver(Pc& pc, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) {
        pc.keyboardController().receive(byte);
    }
    pc.deliverKeyboardInterrupts();
    return !bytes.empty();
}

bool WebBackend::takeInput(Pc& pc) {
    bool input = deliver(pc, pads_.follow(padModeOf(pc)));
    words_.resize(maxEvents);
    bool lookAtPads = false;
    for (;;) {
        const int count = zw_take_events(words_.data(), maxEvents);
        for (int i = 0; i < count; i++) {
            const auto word = static_cast<uint32_t>(words_[i]);
            switch (static_cast<BrowserEvent>(word >> 24)) {
                case BrowserEvent::key:
                    input = deliver(pc, keys_.handle(word & 0xFF, (word & 0x100) != 0)) || input;
                    break;
                case BrowserEvent::allKeysUp:
                    if (zw_page_visible() == 0) {
                        audio_.speaker(now(), 0);  // hidden: no tone goes on meanwhile
                    }
                    pads_.forgetHeld();
                    input = deliver(pc, keys_.allUp()) || input;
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
        input = deliver(pc, pads_.update(words_.data(), count, padModeOf(pc))) || input;
    }
    return input;
}

void WebBackend::presentIfVisible(Pc& pc) {
    const uint64_t t = now();
    audio_.idle(t);
    if (zw_page_visible() == 0) {
        return;  // a hidden tab draws nothing; it is drawn whole when shown again
    }
    canvas_.present(pc.video(), blinkVisibleAt(t));
}

bool WebBackend::yieldOnce(Pc& pc, uint64_t until, bool wakeOnInput) {
    presentIfVisible(pc);
    const uint64_t t = now();
    if (blinkMatters(pc.video())) {
        until = std::min(until, nextBlinkChange(t));
    }
    if (pads_.connected()) {
        until = std::min(until, t + padLookMicros);
    }
    until = std::min(until, t + longestWaitMicros);
    if (zw_page_visible() == 0) {
        // Nobody sees or plays a hidden tab: the game moves on a frame a second, as browsers
        // throttle such tabs anyway, until the tab is shown again (which ends the wait).
        until = std::max(until, t + hiddenWaitMicros);
    }
    zw_wait(until > t ? static_cast<double>(until - t) / 1000.0 : 0.0, wakeOnInput ? 1 : 0);
    lastYield_ = now();
    return takeInput(pc);
}

void WebBackend::pump(Pc& pc, PumpReason reason) {
    if (reason == PumpReason::tickRead) {
        audio_.newFrame();  // a frame's speaker steps are laid out from its own start
    }
    if (now() - lastYield_ > longestBusyMicros) {
        yieldOnce(pc, now(), false);
        return;
    }
    takeInput(pc);
}

void WebBackend::waitUntil(Pc& pc, uint64_t deadline, bool wakeOnInput) {
    if (takeInput(pc) && wakeOnInput) {
        return;
    }
    while (now() < deadline) {
        if (yieldOnce(pc, deadline, wakeOnInput) && wakeOnInput) {
            return;
        }
    }
}

void WebBackend::waitForInput(Pc& pc) {
    if (takeInput(pc)) {
        return;
    }
    while (!yieldOnce(pc, UINT64_MAX, true)) {
    }
}

void WebBackend::speaker(uint16_t hz) {
    // A hidden tab runs a frame a second: its sounds would drone on. It stays silent.
    audio_.speaker(now(), zw_page_visible() != 0 ? hz : 0);
}

}  // namespace platform::web

// The page's audio output asks for its next block; `leadMilliseconds`: how long until it sounds.
extern "C" EMSCRIPTEN_KEEPALIVE const float* zirkovad_audio_fill(int count, int rate,
                                                                 double leadMilliseconds) {
    platform::web::WebBackend* backend = platform::web::activeBackend();
    if (backend == nullptr || count <= 0 || rate <= 0) {
        return nullptr;
    }
    const uint64_t start =
        backend->now() + static_cast<uint64_t>(std::max(0.0, leadMilliseconds) * 1000);
    return backend->audio().fill(count, rate, start);
}

// The picture last shown, 640 x 400 RGBA, for tests that compare it with the runner's.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* zirkovad_picture() {
    platform::web::WebBackend* backend = platform::web::activeBackend();
    return backend == nullptr ? nullptr : backend->picture();
}
