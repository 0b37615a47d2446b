// Simple players to set against the computer in headless matches: people who hide, press keys
// at random, or play weakly. They press only their own tank's keys, once a frame while a match
// runs; the weak player also peeks at the game's state, as a person sees it on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "platform/pad_mapper.h"
#include "rounds/round_state.h"

namespace scripted {

// One frame's keys.
struct Held {
    int dx = 0;  // -1 left, 1 right
    int dy = 0;  // -1 up, 1 down
    bool fire = false;
};

class ScriptedPlayer : public pc::InputSource {
  public:
    ScriptedPlayer(int player, const platform::SeatKeys& keys, uint32_t seed)
        : player_(player), keys_(keys), random_(seed | 1) {}

    void poll(pc::Pc& pc, std::vector<uint8_t>& bytes) final {
        const auto tick = static_cast<uint16_t>(pc.biosByte(pc::biosTickCount) |
                                                pc.biosByte(pc::biosTickCount + 1) << 8);
        if (platform::padModeOf(pc) != platform::PadMode::play) {
            inMatch_ = false;
            send({}, bytes);
            return;
        }
        if (inMatch_ && tick == lastTick_) {
            return;
        }
        inMatch_ = true;
        lastTick_ = tick;
        send(frame(), bytes);
    }

    // The game's state while a match runs, for players that look at the screen.
    void watch(const rounds::RoundState* state) { state_ = state; }

  protected:
    virtual Held frame() = 0;

    uint32_t next() {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        return random_;
    }
    int between(int low, int high) { return low + static_cast<int>(next() % (high - low + 1)); }

    int player_;
    const rounds::RoundState* state_ = nullptr;

  private:
    void set(uint8_t key, bool& down, bool wanted, std::vector<uint8_t>& bytes) {
        if (key != 0 && down != wanted) {
            down = wanted;
            bytes.push_back(wanted ? key : static_cast<uint8_t>(key | 0x80));
        }
    }
    void send(const Held& held, std::vector<uint8_t>& bytes) {
        set(keys_.up, down_[0], held.dy < 0, bytes);
        set(keys_.down, down_[1], held.dy > 0, bytes);
        set(keys_.left, down_[2], held.dx < 0, bytes);
        set(keys_.right, down_[3], held.dx > 0, bytes);
        set(keys_.fire, down_[4], held.fire, bytes);
    }

    platform::SeatKeys keys_;
    uint32_t random_;
    uint16_t lastTick_ = 0;
    bool inMatch_ = false;
    std::array<bool, 5> down_{};
};

// Presses nothing at all.
class Idle final : public ScriptedPlayer {
  public:
    using ScriptedPlayer::ScriptedPlayer;

  protected:
    Held frame() override { return {}; }
};

// Stays in its base with fire held, now and then turning up or down with a tap.
class BaseSitter final : public ScriptedPlayer {
  public:
    using ScriptedPlayer::ScriptedPlayer;

  protected:
    Held frame() override {
        Held held{0, 0, true};
        if (--untilTurn_ <= 0) {
            untilTurn_ = between(30, 160);
            held.dy = (next() & 1) != 0 ? -1 : 1;
        }
        return held;
    }

  private:
    int untilTurn_ = 20;
};

// Digs a few steps out of an opening of its base each round, then stays there and fires
// bursts to both sides in turn.
class DigOut final : public ScriptedPlayer {
  public:
    using ScriptedPlayer::ScriptedPlayer;

  protected:
    Held frame() override {
        if (state_ != nullptr && state_->roundEndCountdown < 0 &&
            state_->tankX[player_] == state_->baseX[player_] &&
            state_->tankY[player_] == state_->baseY[player_] && frames_ > 5) {
            frames_ = 0;  // back at the centre: a new round
        }
        frames_++;
        if (frames_ == 1) {
            outward_ = (next() & 1) != 0 ? -1 : 1;
            digFrames_ = between(70, 130);
            side_ = 1;
            untilTurn_ = 0;
        }
        if (frames_ <= digFrames_) {
            return {0, outward_, false};
        }
        // A burst after each turn, so that its energy lasts a while.
        Held held{0, 0, ++sinceTurn_ <= burstFrames};
        if (--untilTurn_ <= 0) {
            untilTurn_ = between(12, 40);
            side_ = -side_;
            held = {side_, 0, false};
            sinceTurn_ = 0;
        }
        return held;
    }

  private:
    static constexpr int burstFrames = 8;
    int sinceTurn_ = 0;
    int frames_ = 0;
    int digFrames_ = 0;
    int outward_ = 1;
    int side_ = 1;
    int untilTurn_ = 0;
};

// Presses and releases its keys at random, a few changes a second.
class RandomKeys final : public ScriptedPlayer {
  public:
    using ScriptedPlayer::ScriptedPlayer;

  protected:
    Held frame() override {
        if (next() % 6 == 0) {
            held_.dy = next() % 3 == 0 ? -1 : 0;
            held_.dy += next() % 3 == 0 ? 1 : 0;
            held_.dx = next() % 3 == 0 ? -1 : 0;
            held_.dx += next() % 3 == 0 ? 1 : 0;
            held_.fire = next() % 3 == 0;
        }
        return held_;
    }

  private:
    Held held_{};
};

// A beginner: wanders about in long straight runs, turns and fires when it sees the other
// tank roughly in line, and goes home when its energy runs low.
class Beginner final : public ScriptedPlayer {
  public:
    using ScriptedPlayer::ScriptedPlayer;

  protected:
    Held frame() override {
        if (state_ == nullptr) {
            return {};
        }
        const rounds::RoundState& s = *state_;
        const int p = player_;
        const int o = 3 - p;
        const int x = s.tankX[p], y = s.tankY[p];
        const int bx = s.baseX[p], by = s.baseY[p];
        if (s.energy[p] < 3600) {
            home_ = true;
        }
        if (home_ && s.energy[p] > 10500) {
            home_ = false;
        }
        // In sight on its screen and near a line: turn that way, then fire. It reacts late.
        const int dx = s.tankX[o] - x, dy = s.tankY[o] - y;
        const bool inView = std::abs(dx) <= 37 && dy >= -38 && dy <= 32;
        const bool inLine =
            std::abs(dx) <= 2 || std::abs(dy) <= 2 || std::abs(std::abs(dx) - std::abs(dy)) <= 2;
        sightFrames_ = inView && inLine ? sightFrames_ + 1 : 0;
        if (sightFrames_ > 10) {
            const int wantX = std::abs(dx) <= 2 ? 0 : (dx > 0 ? 1 : -1);
            const int wantY = std::abs(dy) <= 2 ? 0 : (dy > 0 ? 1 : -1);
            const int dir = directionOf(wantX, wantY);
            if (dir != s.tankDir[p]) {
                return {wantX, wantY, false};
            }
            return {0, 0, true};
        }
        if (home_) {
            // Into the base through the nearer opening.
            int gx = bx, gy = by;
            if (std::abs(y - by) > 15 && std::abs(x - bx) > 1) {
                gy = by + (y < by ? -26 : 26);
            }
            if (x == gx && y == gy) {
                return {};
            }
            return {x < gx ? 1 : x > gx ? -1 : 0, y < gy ? 1 : y > gy ? -1 : 0, false};
        }
        // Wander: a run in one direction, a new one when it ends or the tank stands still.
        stillFrames_ = x == lastX_ && y == lastY_ ? stillFrames_ + 1 : 0;
        lastX_ = x;
        lastY_ = y;
        if (--runFrames_ <= 0 || stillFrames_ > 12) {
            runFrames_ = between(40, 240);
            stillFrames_ = 0;
            const int dir = between(0, 7);
            run_ = {stepX[dir], stepY[dir], false};
        }
        return run_;
    }

  private:
    static constexpr std::array<int, 8> stepX = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr std::array<int, 8> stepY = {-1, -1, 0, 1, 1, 1, 0, -1};
    static int directionOf(int dx, int dy) {
        for (int d = 0; d < 8; d++) {
            if (stepX[d] == dx && stepY[d] == dy) {
                return d;
            }
        }
        return -1;
    }

    bool home_ = false;
    int sightFrames_ = 0;
    int stillFrames_ = 0;
    int lastX_ = 0, lastY_ = 0;
    int runFrames_ = 0;
    Held run_{};
};

// A scripted player by its name in the benchmarks: idle, sitter, digout, random, beginner.
inline std::unique_ptr<ScriptedPlayer> makeScripted(std::string_view name, int player,
                                                    const platform::SeatKeys& keys, uint32_t seed) {
    if (name == "idle") {
        return std::make_unique<Idle>(player, keys, seed);
    }
    if (name == "sitter") {
        return std::make_unique<BaseSitter>(player, keys, seed);
    }
    if (name == "digout") {
        return std::make_unique<DigOut>(player, keys, seed);
    }
    if (name == "random") {
        return std::make_unique<RandomKeys>(player, keys, seed);
    }
    if (name == "beginner") {
        return std::make_unique<Beginner>(player, keys, seed);
    }
    return nullptr;
}

}  // namespace scripted
