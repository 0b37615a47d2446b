// The keyboard taken away in the middle of a match while both players hold keys: from that
// moment the game plays exactly as though every key had been let go then.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "apps/runner/frame_hashes.h"
#include "apps/runner/session.h"

namespace {

namespace hl = platform::headless;

const std::string heldInMatch =
    "wait 40\ntap F1\nwait 60\npress W\npress LCtrl\npress Up\npress Enter\nwait 25\n";
const std::string afterwards = "wait 30\n";

std::string frameHashes(const std::string& script) {
    std::ostringstream hashes;
    {
        runner::FrameHashRecorder recorder(&hashes, nullptr);
        runner::runScriptText(script);
    }
    return hashes.str();
}

TEST(FocusLoss, EveryHeldKeyIsLetGoAtOnce) {
    const std::string lost = frameHashes(heldInMatch + "focus-lost\n" + afterwards);
    const std::string released = frameHashes(
        heldInMatch + "release W\nrelease LCtrl\nrelease Up\nrelease Enter\n" + afterwards);
    const std::string stillHeld = frameHashes(heldInMatch + afterwards);
    ASSERT_GT(std::count(lost.begin(), lost.end(), '\n'), 40);
    EXPECT_EQ(lost, released);
    EXPECT_NE(lost, stillHeld);  // the keys did matter
}

}  // namespace
