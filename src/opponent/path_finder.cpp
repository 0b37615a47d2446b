/*
 * Runs a weighted A* search over the map's cells that can pause and resume. start() seeds the heap
 * with the first cell, each advance() expands cells within its budget, and finish() walks the
 * recorded directions back into a path. The per-cell arrays are kept from one search to the next,
 * so an entry counts only when its stamp equals the current generation.
 */
#include "opponent/path_finder.h"

#include <algorithm>
#include <cstdlib>

namespace opponent {

namespace {

// A whole search never looks at more cells than this; by then the goal is out of reach.
constexpr int searchLimit = 40'000;
constexpr int openCellCost = tunnelCostPerPixel * PathFinder::cell;
constexpr int dirtCellCost = dirtCostPerPixel * PathFinder::cell;
// With 4-pixel cells the costs are 16 for open, 40 for dirt and 44 for unknown, so known dirt wins
// over unseen ground at equal length.
constexpr int unknownCellCost = dirtCellCost + 4;
// Weighing the estimate as dirt finds a good way quickly rather than the best one slowly.
constexpr int estimatePerCell = dirtCellCost;

}  // namespace

// The arrays start zeroed and start() raises the generation to at least 1 first, so no cell looks
// reached before it is.
PathFinder::PathFinder()
    : spent_(std::make_unique<uint32_t[]>(columns * rows)),
      stamp_(std::make_unique<uint32_t[]>(columns * rows)),
      cameFrom_(std::make_unique<int8_t[]>(columns * rows)) {
    open_.reserve(8192);
}

int PathFinder::cellCost(const TerrainMap& map, int column, int row) {
    switch (map.passage(column, row)) {
        case TerrainMap::Passage::open:
            return openCellCost;
        case TerrainMap::Passage::dirt:
            return dirtCellCost;
        case TerrainMap::Passage::unknown:
            return unknownCellCost;
        case TerrainMap::Passage::blocked:
            break;
    }
    return 0;
}

// Steps to the goal when a slanting step counts as one. The goal's index is unsigned, so its parts
// are cast before subtracting.
int PathFinder::heuristic(int index) const {
    const int dx = std::abs(index % columns - static_cast<int>(goalIndex_ % columns));
    const int dy = std::abs(index / columns - static_cast<int>(goalIndex_ / columns));
    return std::max(dx, dy);
}

void PathFinder::start(Point from, Point to) {
    generation_++;
    const auto indexOf = [](Point p) {
        // Rounds to the nearest cell (x 9 gives 2, x 10 gives 3) and keeps off the border, so all
        // eight neighbours of the start exist.
        const int column = std::clamp((p.x + cell / 2) / cell, 1, columns - 2);
        const int row = std::clamp((p.y + cell / 2) / cell, 1, rows - 2);
        return static_cast<uint32_t>(row * columns + column);
    };
    startIndex_ = indexOf(from);
    goalIndex_ = indexOf(to);
    goal_ = to;
    open_.clear();
    spent_[startIndex_] = 0;
    stamp_[startIndex_] = generation_;
    cameFrom_[startIndex_] = -1;
    open_.push_back({static_cast<uint32_t>(heuristic(startIndex_) * estimatePerCell), startIndex_});
    nearest_ = startIndex_;
    nearestDistance_ = heuristic(startIndex_);
    expanded_ = 0;
    searching_ = true;
}

bool PathFinder::advance(const TerrainMap& map, int budget) {
    // Kept for finish(), which needs the map to place the path's points.
    map_ = &map;
    while (searching_ && budget-- > 0) {
        if (open_.empty() || expanded_ >= searchLimit) {
            finish(nearest_);
            break;
        }
        std::pop_heap(open_.begin(), open_.end());
        const Node node = open_.back();
        open_.pop_back();
        const uint32_t index = node.index;
        const uint32_t spent = spent_[index];
        // A cheaper way pushes a second entry instead of changing the first. If a cell 5 steps
        // from the goal drops from 80 spent to 56, its old entry says 280 against 256 now and is
        // skipped.
        if (node.estimate != spent + heuristic(index) * estimatePerCell) {
            continue;  // a stale entry: a cheaper way here was found since
        }
        expanded_++;
        if (index == goalIndex_) {
            finish(index);
            break;
        }
        if (const int distance = heuristic(index); distance < nearestDistance_) {
            nearestDistance_ = distance;
            nearest_ = index;
        }
        const int column = static_cast<int>(index % columns);
        const int row = static_cast<int>(index / columns);
        for (int d = 0; d < 8; d++) {
            const int nc = column + stepX[d];
            const int nr = row + stepY[d];
            const int step = cellCost(map, nc, nr);
            // No cutting corners: a slanting step needs room both ways round.
            if (step == 0 ||
                (diagonal(d) && (cellCost(map, nc, row) == 0 || cellCost(map, column, nr) == 0))) {
                continue;
            }
            const auto next = static_cast<uint32_t>(nr * columns + nc);
            const uint32_t total = spent + static_cast<uint32_t>(step);
            // Entries from earlier searches fail the stamp test and are overwritten. On equal cost
            // the first way found stays.
            if (stamp_[next] == generation_ && spent_[next] <= total) {
                continue;
            }
            stamp_[next] = generation_;
            spent_[next] = total;
            cameFrom_[next] = static_cast<int8_t>(d);
            open_.push_back(
                {total + static_cast<uint32_t>(heuristic(next) * estimatePerCell), next});
            std::push_heap(open_.begin(), open_.end());
        }
    }
    return !searching_;
}

void PathFinder::finish(uint32_t index) {
    searching_ = false;
    path_.clear();
    cost_ = static_cast<int>(spent_[index]);
    // Each cell holds the direction of the step into it, so subtracting that step gives the cell
    // before. The start is left out: a search that ends there gives an empty path of cost 0.
    for (uint32_t at = index; at != startIndex_;) {
        const int column = static_cast<int>(at % columns);
        const int row = static_cast<int>(at / columns);
        path_.push_back(map_->passageCentre(column, row));
        const int d = cameFrom_[at];
        at = static_cast<uint32_t>((row - stepY[d]) * columns + (column - stepX[d]));
    }
    std::reverse(path_.begin(), path_.end());
}

}  // namespace opponent
