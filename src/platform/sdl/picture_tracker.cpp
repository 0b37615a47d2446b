#include "platform/sdl/picture_tracker.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/renderer.h"

namespace platform::sdl {

PictureTracker::Registers PictureTracker::registersOf(const VideoCard& video) {
    Registers r{video.mode(),         video.crtc(6),          video.crtc(9),
                video.modeControl(),  video.cursorRow(),      video.cursorColumn(),
                video.blinkEnabled(), video.displayEnabled(), {}};
    for (uint8_t i = 0; i < 16; i++) {
        const DacColor c = video.colour(i);
        r.colours[i * 3] = c.red;
        r.colours[i * 3 + 1] = c.green;
        r.colours[i * 3 + 2] = c.blue;
    }
    return r;
}

bool PictureTracker::takeIfChanged(const VideoCard& video, uint64_t now) {
    const Registers registers = registersOf(video);
    const uint32_t shown =
        std::min<uint32_t>(static_cast<uint32_t>(video.rowsShown()) * 160, VideoCard::memorySize);
    const bool same = valid_ && registers == registers_ && shown == shownBytes_ &&
                      std::memcmp(memory_.data(), video.memory.data(), shown) == 0;
    const bool phase = blinkVisibleAt(now);
    if (same && (!blinkMatters_ || phase == blinkPhase_)) {
        return false;
    }
    if (!same) {
        registers_ = registers;
        shownBytes_ = shown;
        std::memcpy(memory_.data(), video.memory.data(), shown);
        blinkMatters_ = blinkMatters(video);
    }
    valid_ = true;
    blinkPhase_ = phase;
    return true;
}

uint64_t PictureTracker::nextChangeBy(uint64_t now) const {
    return blinkMatters_ ? nextBlinkChange(now) : std::numeric_limits<uint64_t>::max();
}

}  // namespace platform::sdl
