#include "shell/title_screen.h"

#include "platform/console.h"

namespace shell {

void drawTitleScreen() {
    platform::Console& con = platform::console();
    con.window(1, 1, 80, 24);
    con.textColor(0);
    con.clearScreen();
    con.textColor(12);
    con.gotoXY(34, 4);
    con.write("ZIRKOVAD 2.0");
    con.window(1, 1, 80, 25);
}

}  // namespace shell
