/*
 * Keeps a copy of what the picture was last made from and compares the video card with it. A
 * change of blink phase counts only if something on the picture blinks. nextChangeBy() answers
 * from the last picture taken, so takeIfChanged() has to run first.
 */
#include "platform/sdl/picture_tracker.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/renderer.h"

namespace platform::sdl {

bool PictureTracker::takeIfChanged(const pc::VideoCard& video, uint64_t now) {
    const PictureRegisters registers = pictureRegistersOf(video);
    // 160 bytes are 80 cells of character and attribute: 25 rows make 4000. The cap keeps the
    // compare and the copy inside the array.
    const uint32_t shown = std::min<uint32_t>(static_cast<uint32_t>(video.rowsShown()) * 160,
                                              pc::VideoCard::memorySize);
    const bool same = valid_ && registers == registers_ && video.cursorRow() == cursorRow_ &&
                      video.cursorColumn() == cursorColumn_ && shown == shownBytes_ &&
                      std::memcmp(memory_.data(), video.memory.data(), shown) == 0;
    const bool phase = blinkVisibleAt(now);
    if (same && (!blinkMatters_ || phase == blinkPhase_)) {
        return false;
    }
    if (!same) {
        registers_ = registers;
        cursorRow_ = video.cursorRow();
        cursorColumn_ = video.cursorColumn();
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
