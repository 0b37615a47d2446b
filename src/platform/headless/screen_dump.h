// Screen dumps: the cells of the shown rows as text, and the rendered picture as PNG.
#pragma once

#include <string>

#include "platform/video_card.h"

namespace platform::headless {

// A first line "mode=text rows=25 cursor=hidden" (or mode=lowres, cursor=C,R with 0-based
// column and row when the cursor stands on a shown row), then one line per shown row: its 80
// cells as four upper-case hex digits each (character, then attribute), one space apart.
std::string screenText(const VideoCard& video);

// Writes `base`.txt and `base`.png; returns an error message, or empty on success.
std::string writeScreenDump(const VideoCard& video, bool blinkVisible, const std::string& base);

}  // namespace platform::headless
