/*
 * Hands window clearing to the console and cursor parking to the video hardware.
 */
#include "runtime/text_window.h"

#include "pc/console.h"
#include "pc/pc.h"

namespace runtime {

void clearWindow() {
    pc::console().textColor(0);
    pc::console().clearScreen();
}

void parkCursor() {
    pc::pc().video().setCursor(51, 0);
}

}  // namespace runtime
