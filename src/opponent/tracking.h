// Where the tanks are, followed from their views: each view scrolls with its tank, so comparing
// a view with the one before (or with the map) tells how far the tank went.
#pragma once

#include <optional>

#include "opponent/compass.h"
#include "opponent/sight.h"
#include "opponent/sightings.h"
#include "opponent/terrain_map.h"

namespace opponent {

// How well a view put with its top-left at map `topLeft` agrees with the map: agreeing minus
// disagreeing remembered pixels, on a sparse grid, leaving out tanks and shots.
int agreementWithMap(const View& view, const TerrainMap& map, Point topLeft,
                     std::span<const TankSeen> tanks);
// The same between two views of one tank, `before` shifted by `shift` against `now`.
int agreementOfViews(const View& now, const View& before, Point shift);

// Where the other base can be at all, seen from the own one.
bool plausibleBase(Point map);

// The own tank, in map pixels. The horizontal half-step is exact: the tank stands in view
// column 38 or 39 by the parity of its x.
class SelfTracker {
  public:
    void startRound(int centreColumn);
    // `keyStep`: the step the keys held in this frame asked for. False when the own tank is not
    // in its view (static); the next clean view is matched over the frames missed.
    bool update(const View& view, const ViewContents& seen, int player, Point keyStep,
                const TerrainMap& map);
    // The own base seen at view pixel `centre` fixes the position outright.
    void sawOwnBase(Point centre);

    Point position() const { return position_; }
    Point viewTopLeft() const { return {position_.x - centreColumn_, position_.y - viewTankRow}; }
    int direction() const { return direction_; }
    int blindFrames() const { return blindFrames_; }

  private:
    Point position_ = TerrainMap::origin;
    int centreColumn_ = viewTankColumn;
    int parity_ = 0;  // map x parity when the tank stands in column 38
    int direction_ = 2;
    int blindFrames_ = 0;
};

// The other tank: its displacement from its base, followed from its own view since the round
// began, and where its base lies in the map once that has been seen.
class OtherTracker {
  public:
    void startRound(const View& view, int centreColumn);
    void update(const View& view, const ViewContents& seen, int player);
    void sawTankAt(Point map);
    void sawBaseAt(Point map);
    // The other's own base at view pixel `centre` of its view: its displacement outright.
    void sawItsBase(Point centre);
    // Not where it was thought to be: its way since the round began is no longer known.
    void lose() { lost_ = true; }

    std::optional<Point> base() const { return base_; }
    std::optional<Point> position() const;
    void forgetBase() { base_.reset(); }

  private:
    View before_{};
    int centreColumn_ = viewTankColumn;
    Point fromBase_{};
    int blindFrames_ = 0;
    std::optional<Point> base_;
    bool lost_ = false;
};

}  // namespace opponent
