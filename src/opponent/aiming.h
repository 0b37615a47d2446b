// Lining up a shot: a shot flies straight from the tank's centre, four pixels a frame, and hits
// whatever comes within three pixels of the other tank's centre; it stops at anything but open
// ground on the way.
#pragma once

#include <optional>

#include "opponent/compass.h"
#include "opponent/terrain_map.h"

namespace opponent {

// How close a shot fired from `from` in `direction` passes the point `target` (0 through
// it), and after how many pixels; nullopt when it flies away from it.
struct Pass {
    int miss;
    int along;
};
std::optional<Pass> shotPass(Point from, int direction, Point target);

// The direction whose shot passes `target` closest, if that is within `slack` pixels (a hit
// needs 3 or less; a careless player fires wider).
std::optional<int> lineOfFire(Point from, Point target, int slack);

// The remembered ground between the barrel's tip and the target's reach is all open.
bool clearPath(const TerrainMap& map, Point from, int direction, int along);

// How far a shot flies from `from` in `direction` before it comes within reach of `target`, where
// anything it meets counts as a hit (its closest pass when it never does).
int reachAlong(Point from, int direction, Point target);

// The hardest remembered ground a shot meets on that way: open, dirt it chews through, unknown,
// or solid (rock and walls, which stop it for good).
Ground groundAlong(const TerrainMap& map, Point from, int direction, int along);
// A shot on that way, `along` pixels long, meets a wall of the base centred at `base`: walls are
// the one thing on the way that is the same in every World, whatever the map remembers.
bool meetsBaseWall(Point from, int direction, int along, Point base);

// The same on the straight line between two points, leaving out the tanks' squares at both ends.
Ground groundBetween(const TerrainMap& map, Point from, Point to);

}  // namespace opponent
