// Things picked out of a view: tanks, shots in flight and the corners of a base.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "opponent/compass.h"
#include "opponent/sight.h"

namespace opponent {

// Colours on the screen as the game paints them.
inline constexpr uint8_t barrelColour = 14;
inline constexpr uint8_t shotHeadColour = 12;
inline constexpr uint8_t shotTailColour = 4;
inline constexpr uint8_t rockColour = 7;
// Blue's hull and base walls are 9, Green's 10; tracks are 1 and 2.
inline constexpr uint8_t hullColour(int player) {
    return static_cast<uint8_t>(8 + player);
}

struct TankSeen {
    Point centre;  // view pixels
    int direction;
    int player;  // by its hull colour
};

struct ShotSeen {
    Point head;  // view pixels
    int direction;
};

inline constexpr int maxTanksSeen = 4;
inline constexpr int maxShotsSeen = 16;

struct ViewContents {
    std::array<TankSeen, maxTanksSeen> tanks{};
    int tankCount = 0;
    std::array<ShotSeen, maxShotsSeen> shots{};
    int shotCount = 0;

    std::span<const TankSeen> tankList() const { return {tanks.data(), size_t(tankCount)}; }
    std::span<const ShotSeen> shotList() const { return {shots.data(), size_t(shotCount)}; }
    // The tank of `player` nearest the view's centre, if it is in sight.
    std::optional<TankSeen> tankOf(int player) const;
};

// A tank is known by its barrel: the centre pixel and the two or three pixels ahead of it in
// the barrel's colour, with the hull just behind the centre.
ViewContents lookAt(const View& view);

// The centre of the base with walls of `wallColour`, from any of its four corners in view.
// Pixels near the tanks are left out: a tank's hull has its base's colour.
std::optional<Point> findBaseCentre(const View& view, uint8_t wallColour,
                                    std::span<const TankSeen> tanks);

// Within a tank's 7 x 7 square.
bool nearTank(Point pixel, std::span<const TankSeen> tanks);
// The tank pointing `direction` covers the pixel (x, y) from its centre (each -3..3); the
// square's other pixels show the ground.
bool tankCovers(int direction, int x, int y);

}  // namespace opponent
