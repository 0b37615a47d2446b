// The title screen with the menu box and, after a match, the statistics.
#pragma once

namespace shell {

void drawTitleScreen();

}  // namespace shell
