#include "shell/help_screens.h"

#include "pc/console.h"
#include "pc/pc.h"
#include "runtime/text_window.h"
#include "shell/program_flow.h"
#include "shell/screen_text.h"

namespace shell {

void drawMenuFooter() {
    drawFooterRule();
    pc::console().window(1, 1, 80, 25);
    writeTextAt(53, 25, 15, " Press <ESC> for main menu.");
    runtime::parkCursor();
}

// Straight into the text buffer: the console's window and cursor stay as they are.
void drawFooterRule() {
    uint8_t* video = pc::pc().videoMemory();
    for (int offset = 0x0E60; offset <= 0x0EFE; offset += 2) {
        video[offset] = 0x5F;      // '_'
        video[offset + 1] = 0x08;  // dark grey on black
    }
}

}  // namespace shell
