// Finding a way through the remembered World: a search over cells of 4 x 4 pixels that costs
// energy, so it keeps to tunnels where it can and digs where it must. The search is spread over
// frames so that no frame thinks for long.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "opponent/compass.h"
#include "opponent/terrain_map.h"

namespace opponent {

// Energy a tank spends per pixel: moving and the running drain through a tunnel; through dirt
// three frames of drain, a dig and the move.
inline constexpr int tunnelCostPerPixel = 4;
inline constexpr int dirtCostPerPixel = 10;

class PathFinder {
  public:
    static constexpr int cell = TerrainMap::cell;
    static constexpr int columns = TerrainMap::cellColumns;
    static constexpr int rows = TerrainMap::cellRows;

    PathFinder();

    void start(Point from, Point to);
    // Searches on through at most `budget` cells; true once the search is over. A goal that
    // cannot be reached gives the way to the nearest place that can.
    bool advance(const TerrainMap& map, int budget);
    bool searching() const { return searching_; }
    // Cell centres from the first step to the goal, in map pixels.
    const std::vector<Point>& path() const { return path_; }
    // Energy the way costs.
    int cost() const { return cost_; }
    Point goal() const { return goal_; }

    // Energy for a step into the cell; 0 where the tank cannot go.
    static int cellCost(const TerrainMap& map, int column, int row);

  private:
    struct Node {
        uint32_t estimate;
        uint32_t index;
        // A total order: with ties the order the heap gives them differs between standard
        // libraries, and so would the path (the page's build would play another match).
        bool operator<(const Node& other) const {
            return estimate != other.estimate ? estimate > other.estimate : index > other.index;
        }
    };
    int heuristic(int index) const;
    void finish(uint32_t index);

    std::unique_ptr<uint32_t[]> spent_;
    std::unique_ptr<uint32_t[]> stamp_;
    std::unique_ptr<int8_t[]> cameFrom_;
    std::vector<Node> open_;
    uint32_t generation_ = 0;
    uint32_t startIndex_ = 0;
    uint32_t goalIndex_ = 0;
    uint32_t nearest_ = 0;
    int nearestDistance_ = 1 << 30;
    int expanded_ = 0;
    bool searching_ = false;
    Point goal_{};
    std::vector<Point> path_;
    const TerrainMap* map_ = nullptr;
    int cost_ = 0;
};

}  // namespace opponent
