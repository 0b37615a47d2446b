// What must hold after every frame of play, however the players press the keys. Used by the soak.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rounds/round_state.h"
#include "rounds/tank_images.h"
#include "world/world.h"

namespace soak {

// Colours the World never holds once the frame has erased its tanks and shots: the tracks, the
// shot tail, the cannons, and the colours play never uses.
inline constexpr std::array<bool, 16> forbiddenColour = {false, true,  true,  true,  true,  true,
                                                         false, false, false, false, false, true,
                                                         false, true,  true,  true};

inline bool onBaseWall(int16_t bx, int16_t by, int x, int y) {
    const int dx = std::abs(x - bx);
    const int dy = std::abs(y - by);
    return (dy == 17 && dx >= 4 && dx <= 17) || (dx == 17 && dy <= 16);
}

// Checks one frame against the World the frame started from. Failures come back as text.
class FrameChecker {
  public:
    FrameChecker() : before_(world::worldBytes), rockRow_(world::worldRowBytes, 0x77) {
        for (int b = 0; b < 256; b++) {
            const int low = b & 0x0F;
            const int high = b >> 4;
            byteFlags_[b] =
                static_cast<uint8_t>(((forbiddenColour[low] || forbiddenColour[high]) ? 1 : 0) |
                                     ((low == 9 || low == 10 || high == 9 || high == 10) ? 2 : 0));
        }
    }

    // The World as the round's first frame finds it is not seen here; until then nothing is
    // compared against the World before.
    void startRound() { haveBefore_ = false; }

    // `hitsTaken[p]`: hits on player p in this frame.
    std::vector<std::string> check(const rounds::RoundState& state,
                                   const rounds::PerPlayer<int>& hitsTaken) {
        failures_.clear();
        checkTanks(state);
        checkReserves(state, hitsTaken);
        checkShotsAndBursts(state);
        checkSound(state);
        checkWorld(state);
        std::memcpy(before_.data(), world::worldBase(), before_.size());
        haveBefore_ = true;
        return failures_;
    }

  private:
    void fail(std::string text) { failures_.push_back(std::move(text)); }

    static std::string player(int p) { return p == 1 ? "Blue" : "Green"; }

    uint8_t colourBefore(int x, int y) const {
        const uint8_t byte = before_[static_cast<size_t>(y) * world::worldRowBytes + x / 2];
        return (x & 1) ? byte >> 4 : byte & 0x0F;
    }

    void checkTanks(const rounds::RoundState& state) {
        for (int p = 1; p <= 2; p++) {
            const int x = state.tankX[p];
            const int y = state.tankY[p];
            if (x < 40 || y < 40 || x > world::worldWidth - 1 - 40 ||
                y > world::worldHeight - 1 - 40) {
                fail(player(p) + " tank centre (" + std::to_string(x) + "," + std::to_string(y) +
                     ") nearer than 40 pixels to the World's edge");
                continue;
            }
            if (!haveBefore_) {
                continue;
            }
            // Only dirt is dug during a frame, so what the tank may not cover now it could not
            // cover when the frame began either.
            const rounds::TankImage& image = rounds::tankImages[1][state.tankDir[p]];
            for (int r = 0; r < 7; r++) {
                for (int c = 0; c < 7; c++) {
                    const uint8_t colour = colourBefore(x - 3 + c, y - 3 + r);
                    if (image[r][c] != 16 && world::terrainClassOf[colour] > 2) {
                        fail(player(p) + " tank at (" + std::to_string(x) + "," +
                             std::to_string(y) + ") dir " + std::to_string(state.tankDir[p]) +
                             " covers colour " + std::to_string(colour));
                        return;
                    }
                }
            }
        }
        const int16_t apart =
            rounds::distance(static_cast<int16_t>(std::abs(state.tankX[1] - state.tankX[2])),
                             static_cast<int16_t>(std::abs(state.tankY[1] - state.tankY[2])));
        if (apart < 6) {
            fail("tank centres only " + std::to_string(apart) + " apart");
        }
    }

    void checkReserves(const rounds::RoundState& state, const rounds::PerPlayer<int>& hitsTaken) {
        for (int p = 1; p <= 2; p++) {
            const int e = state.energy[p];
            const int s = state.shield[p];
            if (e < 1 || e > 11400) {
                fail(player(p) + " energy " + std::to_string(e));
            }
            // Hits land after the clamp, so a shield may end its frame below 1, but only by them
            // and only once the round's destruction has happened.
            const int lowest = 1 - 1792 * hitsTaken[p];
            if (s > 11400 || s < lowest || (s < 1 && state.roundEndCountdown < 0)) {
                fail(player(p) + " shield " + std::to_string(s) + " after " +
                     std::to_string(hitsTaken[p]) + " hits");
            }
            if (rounds::matchStats.shotsHit[p] > rounds::matchStats.shotsFired[p]) {
                fail(player(p) + " hit " + std::to_string(rounds::matchStats.shotsHit[p]) +
                     " times with " + std::to_string(rounds::matchStats.shotsFired[p]) + " shots");
            }
        }
    }

    void checkShotsAndBursts(const rounds::RoundState& state) {
        for (int p = 1; p <= 2; p++) {
            for (int s = 1; s <= rounds::shotSlots; s++) {
                const int x = state.shotX[p][s];
                const int y = state.shotY[p][s];
                if (x != -1 &&
                    (x < 0 || y < 0 || x >= world::worldWidth || y >= world::worldHeight)) {
                    fail(player(p) + " shot " + std::to_string(s) + " outside the World at (" +
                         std::to_string(x) + "," + std::to_string(y) + ")");
                }
            }
        }
        int highest = 0;
        for (int i = 1; i <= rounds::burstSlots; i++) {
            if (state.bursts[i].active) {
                highest = i;
            }
        }
        if (state.burstsInUse != highest) {
            fail("burstsInUse " + std::to_string(state.burstsInUse) +
                 " but the highest active "
                 "burst is " +
                 std::to_string(highest));
        }
    }

    void checkSound(const rounds::RoundState& state) {
        if (state.soundPos >= rounds::soundSlots) {
            fail("soundPos " + std::to_string(state.soundPos));
            return;
        }
        for (int k = 85; k < rounds::soundSlots; k++) {
            const uint16_t hz = state.soundQueue[(state.soundPos + k) % rounds::soundSlots];
            if (hz != 0) {
                fail("sound slot " + std::to_string(k) + " ahead holds " + std::to_string(hz));
                return;
            }
        }
    }

    // Pixels the frame left as they were are as good as they were, so after the round's first
    // frame only the stretches that changed are looked at.
    void checkWorld(const rounds::RoundState& state) {
        constexpr int chunk = 64;
        for (int y = 0; y < world::worldHeight; y++) {
            const uint8_t* row = world::worldRows[y];
            const uint8_t* old = before_.data() + static_cast<size_t>(y) * world::worldRowBytes;
            if (haveBefore_ && std::memcmp(row, old, world::worldRowBytes) == 0) {
                continue;
            }
            if (y < 40 || y >= world::worldHeight - 40) {
                if (std::memcmp(row, rockRow_.data(), rockRow_.size()) != 0) {
                    fail("row " + std::to_string(y) + " of the rock border is not all rock");
                    return;
                }
                continue;
            }
            for (int start = 0; start < world::worldRowBytes; start += chunk) {
                if (haveBefore_ && std::memcmp(row + start, old + start, chunk) == 0) {
                    continue;
                }
                for (int i = start; i < start + chunk; i++) {
                    if (byteFlags_[row[i]] != 0 && !pixelsAllowed(state, row[i], 2 * i, y)) {
                        return;  // one World failure a frame is enough to go on
                    }
                }
            }
        }
    }

    bool pixelsAllowed(const rounds::RoundState& state, uint8_t byte, int x, int y) {
        for (int half = 0; half < 2; half++) {
            const int colour = half ? byte >> 4 : byte & 0x0F;
            const int px = x + half;
            if (forbiddenColour[colour]) {
                fail("colour " + std::to_string(colour) + " left in the World at (" +
                     std::to_string(px) + "," + std::to_string(y) + ")");
                return false;
            }
            if (colour == 9 || colour == 10) {
                const int p = colour - 8;
                if (!onBaseWall(state.baseX[p], state.baseY[p], px, y)) {
                    fail("colour " + std::to_string(colour) + " off " + player(p) +
                         "'s base walls at (" + std::to_string(px) + "," + std::to_string(y) + ")");
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<uint8_t> before_;
    bool haveBefore_ = false;
    std::vector<uint8_t> rockRow_;
    std::array<uint8_t, 256> byteFlags_{};
    std::vector<std::string> failures_;
};

}  // namespace soak
