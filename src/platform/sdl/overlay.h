// What the window shows over the picture: drawn by the backend into its copy of the picture,
// never into the PC's video memory.
#pragma once

#include <string>
#include <vector>

#include "pc/video_card.h"
#include "platform/renderer.h"

namespace platform::sdl {

struct Overlay {
    // A quiet line at the top, above what the title and the views show: who the opponent is.
    std::string top;
    // A box in the middle: paused, the volume, the help.
    std::vector<std::string> middle;
    bool empty() const { return top.empty() && middle.empty(); }
    bool operator==(const Overlay&) const = default;
};

// Picture pixels; x and w are whole cells.
struct OverlayArea {
    int x, y, w, h;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Where the top line and the middle box stand; empty when there is none.
OverlayArea topArea(const Overlay& overlay);
OverlayArea middleArea(const Overlay& overlay);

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
