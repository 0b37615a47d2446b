/*
 * Gives the console back its text mode and explains an abnormal end. The abort reason selects the
 * message lines; each goes to the console and, with its colour, into the returned list. runGame
 * calls this after its handlers have settled abortReason.
 */
#include "pc/console.h"
#include "runtime/program_end.h"
#include "shell/program.h"

namespace shell {

namespace {

constexpr uint8_t lightRed = 12, red = 4, lightGrey = 7;

}  // namespace

std::vector<ReportLine> exitReport() {
    pc::Console& con = pc::console();
    // Stands ahead of the normal-quit check, so a quit without a message gets the saved mode back
    // too.
    con.setTextMode(program.savedTextMode);  // E1
    std::vector<ReportLine> lines;
    if (program.abortReason == runtime::abortNone) {
        return lines;
    }
    std::vector<std::string> message;
    switch (program.abortReason) {
        case runtime::abortBadAdapter:
            message = {"Your video card cannot be", "used.  ZIRKOVAD supports most",
                       "color cards including CGA, MCGA,",
                       "VGA, and EGA.  [detected=" + std::to_string(program.detectedAdapter) + "]"};
            break;
        case runtime::abortNoMemory:
            message = {"Not enough memory.", "ZIRKOVAD needs about 300K."};
            break;
        default:
            message = {"(unexpected error)"};
            break;
    }
    con.textColor(lightRed);
    // Added before the loop so that console and returned list both carry the prefix; front() needs
    // a non-empty message, which each case above provides.
    message.front().insert(0, "Error: ");
    for (const std::string& line : message) {
        con.writeLine(line);
        lines.push_back({line, lightRed});
    }
    con.textColor(red);
    con.writeLine("Program ZIRKOVAD aborting...");
    lines.push_back({"Program ZIRKOVAD aborting...", red});
    con.textColor(lightGrey);
    return lines;
}

}  // namespace shell
