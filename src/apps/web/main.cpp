// The game on a web page: the browser backend under the emulated PC, and the exit report on the
// page when the program ends.
#include <string>

#include "apps/web/page_options.h"
#include "keyboard/pad_layout.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "platform/web/browser.h"
#include "platform/web/web_backend.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
    const auto parsed = web::parsePageOptions(argc > 1 ? argv[1] : "");
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        zw_fail(("The address is not one ZIRKOVAD can start with: " + *error).c_str());
        return 64;
    }
    const web::PageOptions& options = std::get<web::PageOptions>(parsed);

    platform::web::WebBackend backend(keyboard::padLayout());
    pc::Pc machine(backend, pc::PcConfig{options.adapter});
    pc::installPc(&machine);
    const shell::RunResult result = shell::runGame(options.seed.value_or(pc::timeOfDaySeed()));
    pc::installPc(nullptr);

    for (const shell::ReportLine& line : result.report) {
        zw_report_line(line.text.c_str(), line.colour);
    }
    zw_report_done();
    return result.exitStatus;
}
