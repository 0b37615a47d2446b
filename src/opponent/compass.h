// The eight directions a tank points in, clockwise from north (up the screen).
#pragma once

#include <array>
#include <cstdint>

namespace opponent {

inline constexpr int noDirection = -1;
inline constexpr std::array<int, 8> stepX = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<int, 8> stepY = {-1, -1, 0, 1, 1, 1, 0, -1};

inline constexpr bool diagonal(int direction) {
    return (direction & 1) != 0;
}

inline constexpr int sign(int value) {
    return (value > 0) - (value < 0);
}

// The direction of a step (each part -1, 0 or 1), or noDirection for no step.
inline constexpr int directionOf(int dx, int dy) {
    for (int d = 0; d < 8; d++) {
        if (stepX[d] == sign(dx) && stepY[d] == sign(dy)) {
            return d;
        }
    }
    return noDirection;
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

inline int chebyshev(Point a, Point b) {
    const int dx = a.x > b.x ? a.x - b.x : b.x - a.x;
    const int dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return dx > dy ? dx : dy;
}

}  // namespace opponent
