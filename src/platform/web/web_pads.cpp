/*
 * Turns snapshots of the browser's gamepads into keyboard bytes by feeding the differences to the
 * pad mapper. Each look first applies the mode, then goes through the pads present, announcing new
 * ones and comparing each with its stored state, and last reports the pads that have gone. The
 * bytes are collected in that order in one vector, and the stored states become the base for the
 * next look.
 */
#include "platform/web/web_pads.h"

#include <optional>
#include <set>

namespace platform::web {

namespace {

// The standard layout's buttons by index; the triggers (6, 7) come as axes.
constexpr std::optional<PadControl> buttons[] = {
    PadControl::south,
    PadControl::east,
    PadControl::west,
    PadControl::north,
    PadControl::leftShoulder,
    PadControl::rightShoulder,
    std::nullopt,
    std::nullopt,
    PadControl::back,
    PadControl::start,
    PadControl::leftStick,
    PadControl::rightStick,
    PadControl::dpadUp,
    PadControl::dpadDown,
    PadControl::dpadLeft,
    PadControl::dpadRight,
    PadControl::guide,
};
constexpr PadAxis axes[] = {PadAxis::leftX,  PadAxis::leftY,       PadAxis::rightX,
                            PadAxis::rightY, PadAxis::leftTrigger, PadAxis::rightTrigger};

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

void WebPads::compare(int32_t pad, const State& before, const State& now,
                      std::vector<uint8_t>& out) {
    for (size_t b = 0; b < std::size(buttons); b++) {
        // Word 1 holds the buttons as bits: 0b0001 before and 0b0011 now gives one press, of bit
        // 1, east.
        const bool was = (before[1] >> b) & 1, is = (now[1] >> b) & 1;
        if (buttons[b] && was != is) {
            PadInput input{PadInput::Kind::button, pad};
            input.control = *buttons[b];
            input.pressed = is;
            append(out, mapper_.apply(input));
        }
    }
    for (size_t a = 0; a < std::size(axes); a++) {
        // Word 0 is the pad's index and word 1 the buttons, so axis a sits in word 2 + a.
        if (before[2 + a] != now[2 + a]) {
            PadInput input{PadInput::Kind::axis, pad};
            input.axis = axes[a];
            input.value = static_cast<int16_t>(now[2 + a]);
            append(out, mapper_.apply(input));
        }
    }
}

std::vector<uint8_t> WebPads::update(const int32_t* words, int count, PadMode mode) {
    std::vector<uint8_t> out = mapper_.setMode(mode);
    std::set<int32_t> seen;
    for (int i = 0; i < count; i++) {
        State now{};
        for (int w = 0; w < padStateWords; w++) {
            now[w] = words[i * padStateWords + w];
        }
        const int32_t pad = now[0];
        seen.insert(pad);
        auto known = pads_.find(pad);
        if (known == pads_.end()) {
            append(out, mapper_.apply(PadInput{PadInput::Kind::added, pad}));
            // A new pad is compared with all zeros, so a button already held when it appears comes
            // out as a press in this same look.
            State rest{};
            rest[0] = pad;
            known = pads_.emplace(pad, rest).first;
        }
        compare(pad, known->second, now, out);
        known->second = now;
    }
    for (auto it = pads_.begin(); it != pads_.end();) {
        if (seen.count(it->first) == 0) {
            append(out, mapper_.apply(PadInput{PadInput::Kind::removed, it->first}));
            it = pads_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

}  // namespace platform::web
