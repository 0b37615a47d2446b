// Knows whether the picture changed since it was last shown, cheaply enough to ask at every poll.
#pragma once

#include <array>
#include <cstdint>

#include "pc/video_card.h"
#include "platform/renderer.h"

namespace platform::sdl {

class PictureTracker {
  public:
    // True when the picture differs from the one last shown: the shown video memory, a register
    // the renderer reads, or the blink phase where something blinks. Then it counts as shown.
    bool takeIfChanged(const pc::VideoCard& video, uint64_t now);
    // The window lost its contents (exposed, resized): the next ask shows the picture again.
    void invalidate() { valid_ = false; }
    // When the picture next changes by itself (the blink phase); UINT64_MAX when it does not.
    uint64_t nextChangeBy(uint64_t now) const;

  private:
    bool valid_ = false;
    PictureRegisters registers_{};
    uint8_t cursorRow_ = 0, cursorColumn_ = 0;
    std::array<uint8_t, pc::VideoCard::memorySize> memory_{};
    uint32_t shownBytes_ = 0;
    bool blinkMatters_ = false;
    bool blinkPhase_ = false;
};

}  // namespace platform::sdl
