// Gamepads in the headless runner: the script's pad commands, and a whole match in which Blue
// plays with a pad and Green with the keyboard.
#include "platform/headless/pad_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/runner/session.h"
#include "platform/headless/script.h"
#include "play/match.h"

namespace platform::headless {
namespace {

using Kind = PadInput::Kind;

// The result holds either a Script or a ScriptError, so a caller must ask which one it has before
// taking it out; std::get on the wrong one throws.
std::variant<Script, ScriptError> parse(const std::string& text) {
    std::istringstream in(text);
    return parseScript(in);
}

// A wait line yields no event of its own but moves the tick on for the lines after it: the first
// pad-add stands at tick 0 and the press after "wait 3" at tick 3.
TEST(PadScript, CommandsBecomePadInputOnTheTickTimeline) {
    const auto parsed = parse(
        "pad-add 2\n"
        "wait 3\n"
        "pad-press 2 A\n"
        "pad-tap 2 dpleft\n"
        "pad-axis 2   leftx  -32768\n"
        "pad-axis 2 righttrigger 32767\n"
        "pad-release 2 a\n"
        "pad-remove 2\n"
        "pad-add 2\n");
    // The message is built only when the check fails, which is just when the variant does hold a
    // ScriptError.
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message;
    const std::vector<ScriptEvent>& e = std::get<Script>(parsed).events;
    // Eight pad commands give nine events, because pad-tap becomes a press and a release.
    ASSERT_EQ(e.size(), 9u);
    for (const ScriptEvent& event : e) {
        EXPECT_EQ(event.kind, ScriptEvent::Kind::pad);
        EXPECT_EQ(event.pad.pad, 2);
    }
    EXPECT_EQ(e[0].pad.kind, Kind::added);
    EXPECT_EQ(e[0].tick, 0u);
    EXPECT_EQ(e[1].pad.kind, Kind::button);
    EXPECT_EQ(e[1].pad.control, PadControl::south);
    EXPECT_TRUE(e[1].pad.pressed);
    EXPECT_EQ(e[1].tick, 3u);
    EXPECT_EQ(e[2].pad.control, PadControl::dpadLeft);  // tap: press, one tick, release
    EXPECT_TRUE(e[2].pad.pressed);
    EXPECT_FALSE(e[3].pad.pressed);
    // The tap itself uses up a tick, so the lines after it carry on at tick 4, as the last event
    // shows.
    EXPECT_EQ(e[3].tick, 4u);
    EXPECT_EQ(e[4].pad.kind, Kind::axis);
    EXPECT_EQ(e[4].pad.axis, PadAxis::leftX);
    EXPECT_EQ(e[4].pad.value, -32768);
    EXPECT_EQ(e[5].pad.axis, PadAxis::rightTrigger);
    EXPECT_EQ(e[5].pad.value, 32767);
    EXPECT_FALSE(e[6].pad.pressed);
    EXPECT_EQ(e[7].pad.kind, Kind::removed);
    // Removing a pad frees its number, so pad 2 can be plugged in again without the "already
    // plugged in" error.
    EXPECT_EQ(e[8].pad.kind, Kind::added);
    EXPECT_EQ(e[8].tick, 4u);
}

TEST(PadScript, BadPadLinesAreNamed) {
    // Here line counts from 1 within the script, and message is only the start of the expected
    // text.
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"pad-press 1 a\n", 1, "pad 1 is not plugged in (pad-add 1 first)"},
        {"pad-add 1\npad-add 1\n", 2, "pad 1 is already plugged in"},
        {"pad-add 1\npad-remove 1\npad-tap 1 a\n", 3, "pad 1 is not plugged in"},
        {"pad-add 0\n", 1, "pad number \"0\" is not 1..16"},
        {"pad-add 17\n", 1, "pad number \"17\" is not 1..16"},
        {"pad-add one\n", 1, "pad number \"one\" is not 1..16"},
        {"pad-add\n", 1, "pad-add needs a pad number"},
        {"pad-add 1 2\n", 1, "pad-add needs a pad number"},
        {"pad-add 1\npad-press 1\n", 2, "pad-press needs a pad number and a button"},
        {"pad-add 1\npad-press 1 z\n", 2, "unknown button \"z\" (buttons: a, b, x, y, back"},
        {"pad-add 1\npad-axis 1 leftx\n", 2, "pad-axis needs a pad number, an axis and a value"},
        {"pad-add 1\npad-axis 1 stick 5\n", 2, "unknown axis \"stick\" (axes: leftx, lefty"},
        {"pad-add 1\npad-axis 1 leftx 32768\n", 2, "axis value \"32768\" is not -32768..32767"},
        {"pad-add 1\npad-axis 1 lefty 1.5\n", 2, "axis value \"1.5\" is not -32768..32767"},
        {"pad-add 1\npad-axis 1 lefttrigger -1\n", 2, "axis value \"-1\" is not 0..32767"},
        {"pad-shake 1\n", 1, "unknown command \"pad-shake\" (pad commands: pad-add"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto parsed = parse(c.script);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
        const ScriptError& error = std::get<ScriptError>(parsed);
        EXPECT_EQ(error.line, c.line);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Messages that go on to list buttons, axes or commands needn't be spelled
        // out to the end.
        EXPECT_EQ(error.message.rfind(c.message, 0), 0u) << error.message;
    }
}

// Blue steers with a pad, Green with the keyboard. The frame observer notes where the tanks are
// and answers the match's phases with the pad and the keys.
struct Tanks {
    int16_t blueX, blueY, greenX, greenY;
};

// Reaches watchFrame as its untyped context. The backend must be set before the session runs;
// first is noted at frame 1, last and the shot counts at frame 60.
struct PadMatch {
    HeadlessBackend* backend = nullptr;
    Tanks first{}, last{};
    int16_t blueShots = 0, greenShots = 0;
};

void watchFrame(const rounds::RoundState& state, int round, int frame, void* context) {
    PadMatch& match = *static_cast<PadMatch*>(context);
    // A frame 1 in another round would otherwise overwrite the first positions and send all the
    // input again.
    if (round != 1) {
        return;
    }
    HeadlessBackend& backend = *match.backend;
    const uint64_t now = backend.now();
    // Index 1 is Blue and 2 is Green, here as in shotsFired.
    const Tanks tanks{state.tankX[1], state.tankY[1], state.tankX[2], state.tankY[2]};
    if (frame == 1) {
        match.first = tanks;
        backend.schedulePad(now, {Kind::button, 1, PadControl::dpadUp, true});
        // South and false only fill the fields ahead of the axis; an axis event is told by its
        // kind, axis and value.
        backend.schedulePad(now, {Kind::axis, 1, PadControl::south, false, PadAxis::leftY, -30000});
        // No release is scheduled for this key, so it is still down when the positions are read at
        // frame 60.
        backend.scheduleBytes(now, {0xE0, 0x50});  // Green: the cursor block's down
    } else if (frame == 30) {
        backend.schedulePad(now, {Kind::button, 1, PadControl::dpadUp, false});  // the stick holds
        backend.schedulePad(now, {Kind::button, 1, PadControl::south, true});    // fire
        backend.scheduleBytes(now, {0x1C});                                      // Green's Enter
    } else if (frame == 60) {
        // Positions and shots are read before the input below ends the match.
        match.last = tanks;
        match.blueShots = rounds::matchStats.shotsFired[1];
        match.greenShots = rounds::matchStats.shotsFired[2];
        backend.schedulePad(now, {Kind::button, 1, PadControl::back, true});  // Esc: match over
        backend.schedulePad(now + 200'000, {Kind::button, 1, PadControl::back, false});
        // The overview's "press any key" with the fire button, then F10 from the keyboard.
        backend.schedulePad(now + 3'000'000, {Kind::button, 1, PadControl::south, false});
        // South has been down since the shot at frame 30, so it is let go first and then pressed
        // afresh; a press on a held button would be no new key.
        backend.schedulePad(now + 3'100'000, {Kind::button, 1, PadControl::south, true});
        backend.schedulePad(now + 3'200'000, {Kind::button, 1, PadControl::south, false});
        // The second byte is the first with bit 7 set, the release of the same key.
        backend.scheduleBytes(now + 6'000'000, {0x44, 0xC4});
    }
}

TEST(PadMatch, BlueOnAPadAndGreenOnTheKeyboardPlayAMatchThroughTheRealGame) {
    // Start is F1 in the menu; the rest comes from the frame observer.
    const auto parsed = parse("pad-add 1\nwait 20\npad-tap 1 start\nexpect-exit\n");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed));
    runner::Session session(runner::SessionOptions{});
    PadMatch match;
    // The session owns the backend, so the pointer can be taken only once the session exists and
    // must be in place before run.
    match.backend = &session.backend();
    play::setFrameObserver(watchFrame, &match);
    const shell::RunResult result = session.run(std::get<Script>(parsed), {});
    // The observer was given the address of a local variable, so it is taken out before that goes
    // out of scope.
    play::setFrameObserver(nullptr);

    EXPECT_FALSE(result.stoppedByScript) << "the program did not end";
    EXPECT_EQ(result.exitStatus, 0);
    // Rows count downwards, so going up makes y smaller. The unchanged x values show that neither
    // tank was steered sideways.
    EXPECT_LT(match.last.blueY, match.first.blueY) << "Blue went up";
    EXPECT_EQ(match.last.blueX, match.first.blueX);
    EXPECT_GT(match.last.greenY, match.first.greenY) << "Green went down";
    EXPECT_EQ(match.last.greenX, match.first.greenX);
    EXPECT_GT(match.blueShots, 0);
    EXPECT_GT(match.greenShots, 0);
}

}  // namespace
}  // namespace platform::headless
