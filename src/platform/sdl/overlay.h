// Lines the window shows over the picture (paused, the volume, a network game): drawn by the
// backend into its copy of the picture, never into the PC's video memory.
#pragma once

#include <string>
#include <vector>

#include "pc/video_card.h"
#include "platform/renderer.h"

namespace platform::sdl {

// Picture pixels; x and w are whole cells.
struct OverlayArea {
    int x, y, w, h;
    bool empty() const { return w <= 0 || h <= 0; }
};

// What is shown: a box in the middle of the picture, and a line at its top edge (which the title
// leaves empty). Empty texts show nothing.
struct Overlay {
    std::string centre;
    std::string banner;
    bool operator==(const Overlay&) const = default;
};

// Where `text` stands: a box in the middle of the picture, or at its top edge for the banner.
// Empty for no text.
OverlayArea overlayArea(const std::string& text, bool banner = false);

// Whether the text screen shows nothing but black (or a frame's lines) where `area` stands, so
// that a banner there hides nothing: the title leaves its first lines empty, the text screens and
// the World's picture do not.
bool coversNothing(const OverlayArea& area, const pc::VideoCard& video);

// The picture to show with the overlay on it, and what changed for it to be shown.
class OverlayComposer {
  public:
    bool differs(const Overlay& overlay) const { return !(overlay == shown_); }
    // The painter's picture when there is no overlay, else a copy with it drawn on. `changes`
    // (one per picture line) gets the painter's changes (none when `painted` is false) and the
    // cells of the overlay shown before and of the one shown now.
    const uint32_t* compose(const ScreenPainter& painter, bool painted, const Overlay& overlay,
                            std::vector<ChangedCells>& changes);

  private:
    Overlay shown_;
    std::vector<uint32_t> copy_;
};

}  // namespace platform::sdl
