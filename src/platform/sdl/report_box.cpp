#include "platform/sdl/report_box.h"

#include <SDL_messagebox.h>

#include <cstring>

namespace platform::sdl {

bool reportBoxWanted(bool haveReport, bool stdoutIsTerminal, const char* desktopValue) {
    const bool fromDesktop =
        desktopValue != nullptr && desktopValue[0] != '\0' && std::strcmp(desktopValue, "0") != 0;
    return haveReport && fromDesktop && !stdoutIsTerminal;
}

void showReportBox(const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZIRKOVAD", text.c_str(), nullptr);
}

}  // namespace platform::sdl
