// The game on a web page: the browser backend under the emulated PC (with a friend's page over
// the network in front of it when linked), and the exit report on the page when the program ends.
#include <string>

#include "apps/web/channels.h"
#include "apps/web/online_play.h"
#include "apps/web/page_options.h"
#include "keyboard/pad_layout.h"
#include "net/protocol.h"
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
    web::OnlinePlay online(backend, options.hashes);
    pc::Pc machine(online, pc::PcConfig{options.adapter});
    pc::installPc(&machine);
    const uint64_t seed = options.seed.value_or(pc::timeOfDaySeed());
    zo_ready(net::protocolVersion, static_cast<uint32_t>(seed >> 32), static_cast<uint32_t>(seed));
    const shell::RunResult result = shell::runGame(seed);
    online.close();
    pc::installPc(nullptr);

    for (const shell::ReportLine& line : result.report) {
        zw_report_line(line.text.c_str(), line.colour);
    }
    zw_report_done();
    return result.exitStatus;
}
