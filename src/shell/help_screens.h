// The instructions and the two pages of the information screen.
#pragma once

namespace shell {

void showInstructions();
void showInformation();
void drawMenuFooter();
void drawFooterRule();

}  // namespace shell
