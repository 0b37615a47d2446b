// Against the computer, on the headless runner as in the window: the person's either key set and
// pads steer the person's tank, and no key the person presses reaches the computer's tank.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/runner/session.h"
#include "platform/headless/script.h"
#include "play/match.h"
#include "play/state_hash.h"
#include "rounds/round_state.h"

namespace {

// The frames of the first round with these steps of the person's, each held for a while: the
// person's tank leaves its base, fires and turns, into the computer's way or not.
std::vector<uint64_t> framesWith(int computerSeat, const std::vector<std::string>& steps) {
    runner::SessionOptions options;
    options.seed = 4242;
    options.computer.seats[computerSeat] = true;
    runner::Session session(options);
    std::vector<uint64_t> hashes;
    play::setFrameObserver(
        [](const rounds::RoundState& state, int round, int, void* context) {
            if (round == 1) {
                static_cast<std::vector<uint64_t>*>(context)->push_back(play::stateHash(state));
            }
        },
        &hashes);
    std::string text = "wait 40\ntap F1\nwait 60\n";
    for (const std::string& step : steps) {
        text += step + "\nwait 23\n";
    }
    text += "wait 200\n";
    std::istringstream in(text);
    const auto script = std::get<platform::headless::Script>(platform::headless::parseScript(in));
    session.run(script, [](const std::string&, pc::Pc&, uint64_t) {});
    play::setFrameObserver(nullptr);
    return hashes;
}

std::vector<std::string> keys(const char* up, const char* down, const char* left, const char* right,
                              const char* fire) {
    const auto held = [](const char* what, const char* key) { return std::string(what) + key; };
    return {held("press ", up),      held("press ", fire),   held("release ", up),
            held("press ", left),    held("release ", fire), held("release ", left),
            held("press ", down),    held("press ", right),  held("release ", down),
            held("release ", right), held("press ", up),     held("release ", up)};
}

TEST(AgainstTheComputer, EitherKeySetAndAnyPadSteerThePersonsTankAlone) {
    const std::vector<std::string> wasd = keys("W", "X", "A", "D", "LCtrl");
    const std::vector<std::string> cursor = keys("Up", "Down", "Left", "Right", "Enter");
    const std::vector<std::string> otherForms = keys("Kp8", "Kp2", "Kp4", "Kp6", "KpEnter");
    // The computer as Green: Blue is the person's, whichever keys it is steered with.
    const std::vector<uint64_t> blue = framesWith(2, wasd);
    ASSERT_GT(blue.size(), 300u);
    EXPECT_NE(blue, framesWith(2, {}));  // the keys did steer
    EXPECT_EQ(framesWith(2, cursor), blue);
    EXPECT_EQ(framesWith(2, otherForms), blue);
    // The computer as Blue: Green is the person's, also with S for down, and with the first pad
    // (which sits at Blue's place).
    const std::vector<uint64_t> green = framesWith(1, cursor);
    EXPECT_NE(green, framesWith(1, {}));
    EXPECT_EQ(framesWith(1, wasd), green);
    EXPECT_EQ(framesWith(1, keys("W", "S", "A", "D", "RCtrl")), green);
    std::vector<std::string> pad = keys("1 dpup", "1 dpdown", "1 dpleft", "1 dpright", "1 a");
    for (std::string& step : pad) {
        step = "pad-" + step;
    }
    pad.front() = "pad-add 1\n" + pad.front();
    EXPECT_EQ(framesWith(1, pad), green);
}

}  // namespace
