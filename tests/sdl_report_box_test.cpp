// When the exit report is also shown in a message box.
#include <gtest/gtest.h>

#include "platform/sdl/report_box.h"

namespace {

using platform::sdl::reportBoxWanted;

TEST(SdlReportBox, OnlyAReportOfAGameStartedFromTheDesktopWithNobodyAtATerminal) {
    struct Case {
        bool haveReport;
        bool stdoutIsTerminal;
        const char* desktop;
        bool wanted;
    };
    const Case cases[] = {
        {true, false, "1", true},       // the desktop entry, output to the session's log
        {true, false, "yes", true},     // any value but "0"
        {false, false, "1", false},     // F10 or a closed window: reason 0, no report
        {true, true, "1", false},       // the variable set by hand in a terminal: it is seen
        {true, false, nullptr, false},  // a script or CI with output to a file or pipe
        {true, false, "", false},      {true, false, "0", false},
        {true, true, nullptr, false},  // a terminal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reportBoxWanted(c.haveReport, c.stdoutIsTerminal, c.desktop), c.wanted)
            << c.haveReport << " " << c.stdoutIsTerminal << " "
            << (c.desktop ? c.desktop : "unset");
    }
}

}  // namespace
