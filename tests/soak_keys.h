// Random players for the soak: key states for both players every frame, sent as the keyboard
// would send them. They hold keys for stretches and fire a lot, as people do.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "pc/pc.h"
#include "rounds/round_state.h"

namespace soak {

struct PlayerKeys {
    uint8_t fire, up, down, right, left;
    uint8_t altDown;       // Blue's S; 0 for none
    bool extendedArrows;   // the separate cursor keys (E0h prefix)
    uint8_t extendedFire;  // sent with E0h: right Ctrl or the keypad's Enter
};

inline constexpr std::array<PlayerKeys, 3> playerKeys = {{
    {},
    {29, 17, 45, 32, 30, 31, false, 29},
    {28, 72, 80, 77, 75, 0, true, 28},
}};

inline constexpr uint8_t escScan = 1, f1Scan = 59, f2Scan = 60, markerScan = 3;

// Its own generator: the game's random numbers stay the game's.
class RandomPlayers {
  public:
    explicit RandomPlayers(uint64_t seed) : rng_(seed) {}

    // Sets the keys for the next frame. `endMatch` presses ESC.
    void nextFrame(pc::Pc& pc, const rounds::RoundState& state, bool endMatch) {
        std::array<bool, 128> want{};
        for (int p = 1; p <= 2; p++) {
            planFor(p, state, want);
        }
        if (chance(1, 2500)) {
            tapped_ = chance(1, 2) ? f1Scan : f2Scan;  // sound on or off for one frame
        } else {
            tapped_ = 0;
        }
        if (tapped_ != 0) {
            want[tapped_] = true;
        }
        if (markerFrames_ > 0 || chance(1, 1500)) {
            markerFrames_ = markerFrames_ > 0 ? markerFrames_ - 1 : between(1, 60);
            want[markerScan] = true;
        }
        if (endMatch || chance(1, 60000)) {
            want[escScan] = true;
        }
        if (chance(1, 4000)) {
            bytes_.push_back(0xFF);  // the keyboard lost track: everything reads released
            held_.fill(false);
        }
        for (int code = 1; code < 128; code++) {
            const bool repeat = want[code] && held_[code] && chance(1, 20);  // auto-repeat
            if (want[code] != held_[code] || repeat) {
                send(static_cast<uint8_t>(code), want[code]);
                held_[code] = want[code];
            }
        }
        for (uint8_t byte : bytes_) {
            pc.keyboardController().receive(byte);
        }
        bytes_.clear();
        pc.deliverKeyboardInterrupts();
    }

  private:
    struct Plan {
        int vertical = 0;    // -1 up, 1 down, 2 both
        int horizontal = 0;  // -1 left, 1 right, 2 both
        bool fire = false;
        int frames = 0;
    };

    bool chance(int in, int of) { return std::uniform_int_distribution<int>(1, of)(rng_) <= in; }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    static int sign(int v) { return (v > 0) - (v < 0); }

    // Many plans head for the other tank, so that tanks meet and fight.
    void newPlan(Plan& plan, const rounds::RoundState& state, int p) {
        const int dx = state.tankX[3 - p] - state.tankX[p];
        const int dy = state.tankY[3 - p] - state.tankY[p];
        const bool close = std::abs(dx) + std::abs(dy) < 160;
        const bool aligned =
            std::abs(dx) <= 3 || std::abs(dy) <= 3 || std::abs(std::abs(dx) - std::abs(dy)) <= 3;
        const bool hunt = chance(close ? 4 : 2, 5);
        plan.vertical = hunt ? (std::abs(dy) > 2 ? sign(dy) : 0) : between(-1, 1);
        plan.horizontal = hunt ? (std::abs(dx) > 2 ? sign(dx) : 0) : between(-1, 1);
        if (chance(1, 25)) {
            plan.vertical = 2;  // up and down together cancel
        }
        if (chance(1, 25)) {
            plan.horizontal = 2;
        }
        if (chance(1, 8)) {
            plan.vertical = plan.horizontal = 0;  // standing still
        }
        plan.fire = chance(close && aligned ? 9 : 2, 10);
        plan.frames = chance(1, 8) ? 1 : between(2, 60);  // a tap only turns the tank
    }

    void planFor(int p, const rounds::RoundState& state, std::array<bool, 128>& want) {
        Plan& plan = plans_[p];
        if (--plan.frames <= 0) {
            newPlan(plan, state, p);
        }
        const PlayerKeys& keys = playerKeys[p];
        const bool flicker = chance(1, 12);  // fire let go or pressed for a frame
        want[keys.fire] = plan.fire != flicker;
        if (plan.vertical == -1 || plan.vertical == 2) {
            want[keys.up] = true;
        }
        if (plan.vertical == 1 || plan.vertical == 2) {
            want[keys.altDown != 0 && (plan.frames & 4) ? keys.altDown : keys.down] = true;
        }
        if (plan.horizontal == -1 || plan.horizontal == 2) {
            want[keys.left] = true;
        }
        if (plan.horizontal == 1 || plan.horizontal == 2) {
            want[keys.right] = true;
        }
        extended_[keys.up] = extended_[keys.down] = extended_[keys.left] = extended_[keys.right] =
            keys.extendedArrows && chance(1, 2);
        extended_[keys.fire] = chance(1, 3);
    }

    void send(uint8_t code, bool down) {
        if (extended_[code]) {
            bytes_.push_back(0xE0);
        }
        bytes_.push_back(down ? code : static_cast<uint8_t>(code | 0x80));
    }

    std::mt19937_64 rng_;
    std::array<Plan, 3> plans_{};
    std::array<bool, 128> held_{};
    std::array<bool, 128> extended_{};
    std::vector<uint8_t> bytes_;
    uint8_t tapped_ = 0;
    int markerFrames_ = 0;
};

}  // namespace soak
