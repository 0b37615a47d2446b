/*
 * Steps the volume in percent and derives the gain and the notice's bar from it.
 */
#include "platform/volume.h"

#include <algorithm>

#include "pc/cp437.h"

namespace platform {

bool validVolume(int percent) {
    return percent >= 0 && percent <= fullVolume && percent % volumeStep == 0;
}

int steppedVolume(int percent, int steps) {
    return std::clamp(percent + steps * volumeStep, 0, fullVolume);
}

float gainOf(int percent) {
    // The cast comes first, as integer division would give 0 below 100; 50 becomes 0.5, then 0.25.
    const float share = static_cast<float>(percent) / fullVolume;
    return share * share;
}

std::string volumeNotice(int percent) {
    // 70 makes 7 full and 3 light blocks.
    const int full = percent / volumeStep;
    return "Volume " +
           std::string(static_cast<size_t>(full), static_cast<char>(pc::cp437::fullBlock)) +
           std::string(static_cast<size_t>(fullVolume / volumeStep - full),
                       static_cast<char>(pc::cp437::lightShade)) +
           " " + std::to_string(percent) + " %";
}

}  // namespace platform
