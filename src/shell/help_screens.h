// The instructions and the two pages of the information screen. Both expect the menu loop's
// clearMenuArea before them and return right after drawing; the menu loop waits for ESC.
#pragma once

namespace shell {

void showInstructions();
// Waits for one key between its two pages; nothing else runs meanwhile.
void showInformation();
// The rule on line 24 and " Press <ESC> for main menu." on line 25.
void drawMenuFooter();
// Line 24 as underscores in dark grey, straight into the text buffer.
void drawFooterRule();

}  // namespace shell
