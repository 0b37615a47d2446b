// The speaker's volume as players set it: percent in steps, changed by keypad + and -.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr int volumeStep = 10;
inline constexpr int fullVolume = 100;
// How long a change of the volume stays on the screen.
inline constexpr uint64_t volumeShownMicros = 1'500'000;

// 0..100 in whole steps: a value kept from an earlier run is used only if it is one of these.
bool validVolume(int percent);
// One step louder (+1) or softer (-1), within 0..100.
int steppedVolume(int percent, int steps);
// The speaker's gain for a volume: loudness heard goes roughly with the square of it.
float gainOf(int percent);
// A bar of full and light blocks in the picture's own characters (code page 437), and the figure.
std::string volumeNotice(int percent);

}  // namespace platform
