#include "platform/sdl/report_box.h"

#include <SDL_messagebox.h>

#include <cstdio>
#include <cstring>

namespace platform::sdl {

bool reportBoxWanted(bool haveReport, bool stdoutIsTerminal, const char* desktopValue) {
    const bool fromDesktop =
        desktopValue != nullptr && desktopValue[0] != '\0' && std::strcmp(desktopValue, "0") != 0;
    return haveReport && fromDesktop && !stdoutIsTerminal;
}

void showReportBox(const std::string& text) {
    // The report is on standard output already; a player who sees no box finds why in the log.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZIRKOVAD", text.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "zirkovad: cannot show the report in a message box: %s\n",
                     SDL_GetError());
    }
}

}  // namespace platform::sdl
