// The whole World shrunk onto one screen after a match.
#pragma once

#include <array>
#include <string_view>

#include "rounds/round_state.h"

namespace screen {

// PRESS ANY KEY in letters five pixels high: an asterisk is a lit pixel.
inline constexpr std::array<std::string_view, 5> pressAnyKeyBanner = {
    "***  ***  ***  **  **    **  *  * *   *   *  * *** *   *",
    "*  * *  * *   *   *     *  * ** *  * *    * *  *    * * ",
    "***  ***  **   *   *    **** * **   *     **   **    *  ",
    "*    *  * *     *   *   *  * *  *   *     * *  *     *  ",
    "*    *  * *** **  **    *  * *  *   *     *  * ***   *  ",
};

// Shows the overview with the bases marked, waits for any key, returns in cleared text mode.
void showWorldOverview(const rounds::RoundState& state);

}  // namespace screen
