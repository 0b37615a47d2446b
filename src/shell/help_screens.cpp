#include "shell/help_screens.h"

namespace shell {

void showInstructions() {}
void showInformation() {}
void drawMenuFooter() {}
void drawFooterRule() {}

}  // namespace shell
