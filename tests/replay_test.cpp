// Same input, same game: each fixture of tests/replays is a script with its seed and the frame
// hashes the headless runner wrote for it. A replay that differs fails at the first frame that
// differs and names the parts of the state that differ there. With the picture rendered after
// every frame the game must play the same, down to every number taken from the generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/runner/frame_hashes.h"
#include "apps/runner/session.h"
#include "pc/random.h"
#include "platform/renderer.h"
#include "play/match.h"

namespace {

namespace hl = platform::headless;

// The path comes from __FILE__, the name the compiler was given for this source, so the fixtures
// are read from the source tree and not from beside the test binary.
const std::filesystem::path replayDir = std::filesystem::path(__FILE__).parent_path() / "replays";

// A file that cannot be opened gives an empty string and no error, so callers have to check for
// emptiness themselves. Binary mode keeps the line ends as they are stored.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "# seed: N" line of a fixture script.
uint64_t seedOf(const std::string& script) {
    // The first occurrence counts. std::stoull stops at the first character that is no digit, so
    // "# seed: 42" followed by a line end gives 42. With no tag the result is 0, which
    // PlaysTheRecordedGame refuses as a seed; a tag without a number after it throws.
    const std::string tag = "# seed: ";
    const size_t at = script.find(tag);
    return at == std::string::npos ? 0 : std::stoull(script.substr(at + tag.size()));
}

// Hashes and fields are kept as text, so that a fresh run and a fixture file go through the same
// readers.
struct Replay {
    std::string hashes;
    std::string fields;
    std::vector<uint64_t> drawsAfterFrame;  // the generator's draws so far, after each frame
    runner::ScriptRun run;
};

// Plays a fixture; with `render`, the screen is rendered after every frame and at every dump.
Replay play(const std::string& script, uint64_t seed, bool render) {
    Replay replay;
    std::ostringstream hashes, fields;
    runner::FrameHashRecorder recorder(&hashes, &fields, false);
    struct Context {
        runner::FrameHashRecorder& recorder;
        Replay& replay;
        std::unique_ptr<platform::ScreenImage> image;
    } context{recorder, replay, render ? std::make_unique<platform::ScreenImage>() : nullptr};
    // The lambda captures nothing and gets its data through the raw pointer. That pointer leads to
    // a local of this function, so the observer has to be taken off again before the function
    // returns.
    play::setFrameObserver(
        [](const rounds::RoundState& state, int round, int frame, void* raw) {
            auto& c = *static_cast<Context*>(raw);
            c.recorder.record(state, round, frame);
            // The count is taken before the picture is rendered, so a number drawn while rendering
            // shows up from the next frame's entry on.
            c.replay.drawsAfterFrame.push_back(pc::randomDraws());
            if (c.image != nullptr) {
                // The flag alternates with the frame number, so both of its values are rendered.
                // The image is overwritten and never compared; only effects on the game matter
                // here.
                platform::renderScreen(pc::pc().video(), frame % 2 == 0, *c.image);
            }
        },
        &context);
    runner::SessionOptions options;
    options.seed = seed;
    replay.run = runner::runScriptText(script, options);
    play::setFrameObserver(nullptr);
    replay.hashes = hashes.str();
    replay.fields = fields.str();
    return replay;
}

// The names of the fields that differ at frame `index` (0-based line of the hash file).
std::string differingFields(const std::string& expectedText, const std::string& actualText,
                            size_t index) {
    std::istringstream expectedIn(expectedText), actualIn(actualText);
    const auto expected = runner::readFieldHashes(expectedIn);
    const auto actual = runner::readFieldHashes(actualIn);
    if (!expected || !actual) {
        return "(field file unreadable)";
    }
    // Field hashes are matched by position, which means something only while both sides list the
    // same names in the same order.
    if (expected->names != actual->names) {
        return "(the fields themselves changed: record the fixtures again)";
    }
    if (index >= expected->frames.size() || index >= actual->frames.size()) {
        return "(no fields recorded for that frame)";
    }
    std::string names;
    // When the first and third of three fields differ, the result is their two names joined by a
    // comma.
    for (size_t i = 0; i < expected->names.size(); i++) {
        if (expected->frames[index].fields[i] != actual->frames[index].fields[i]) {
            names += (names.empty() ? "" : ", ") + expected->names[i];
        }
    }
    return names.empty() ? "(none of the 16-bit folds: a rare collision)" : names;
}

void expectSameFrames(const std::string& name, const std::string& expected,
                      const std::string& expectedFields, const Replay& actual) {
    std::istringstream expectedIn(expected), actualIn(actual.hashes);
    const auto want = runner::readFrameHashes(expectedIn);
    const auto got = runner::readFrameHashes(actualIn);
    ASSERT_TRUE(want.has_value()) << name << ": the committed hash file is unreadable";
    ASSERT_TRUE(got.has_value());
    // Only the frames both sides have are compared here; a run that stops early or goes on too
    // long is caught by the size check after the loop.
    for (size_t i = 0; i < std::min(want->size(), got->size()); i++) {
        const runner::FrameHash& w = (*want)[i];
        const runner::FrameHash& g = (*got)[i];
        if (w.round != g.round || w.frame != g.frame || w.hash != g.hash) {
            // FAIL returns at the first difference, since later frames build on a state that is
            // already different. The message counts frames from 1 across all rounds, while
            // differingFields takes the index from 0.
            FAIL() << name << ": frame " << i + 1 << " of play (round " << w.round << " frame "
                   << w.frame << ") differs; played round " << g.round << " frame " << g.frame
                   << "; differing fields: " << differingFields(expectedFields, actual.fields, i);
        }
    }
    EXPECT_EQ(want->size(), got->size()) << name << ": number of frames played";
}

struct Fixture {
    const char* name;
    const char* covers;
};

// Each name is both the stem of the fixture's files and the suffix of the test's name, so it must
// be unique and made of letters, digits or underscores.
const Fixture fixtures[] = {
    {"controls", "every play key of both players, often at once; sound keys, marker, ESC"},
    {"duel", "digging towards each other, firing, hits, three destructions: Blue wins 3 to 0"},
    {"drain", "firing until the energy is gone, view static, Green wins a round, then ESC"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Fixture.
void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.name << " (" << fixture.covers << ")";
}

class ReplayTest : public testing::TestWithParam<Fixture> {};

TEST_P(ReplayTest, PlaysTheRecordedGame) {
    const std::string name = GetParam().name;
    const std::string script = readFile(replayDir / (name + ".script"));
    ASSERT_FALSE(script.empty()) << "no fixture " << name;
    const uint64_t seed = seedOf(script);
    ASSERT_NE(seed, 0u) << name << ": the script names no seed";

    const Replay replay = play(script, seed, false);
    EXPECT_EQ(replay.run.result.exitStatus, 0) << name;
    EXPECT_FALSE(replay.run.result.stoppedByScript) << name << ": the program did not quit";
    expectSameFrames(name, readFile(replayDir / (name + ".hashes")),
                     readFile(replayDir / (name + ".fields")), replay);
}

// Both runs are made here, so this compares them with each other and does not depend on the
// recorded hashes.
TEST_P(ReplayTest, RenderingEveryFrameChangesNothing) {
    const std::string name = GetParam().name;
    const std::string script = readFile(replayDir / (name + ".script"));
    const uint64_t seed = seedOf(script);
    const Replay plain = play(script, seed, false);
    const Replay rendered = play(script, seed, true);
    // Comparing the counts frame by frame also catches an extra draw that leaves the hashed state
    // as it was.
    EXPECT_EQ(plain.drawsAfterFrame, rendered.drawsAfterFrame) << name;
    expectSameFrames(name, plain.hashes, plain.fields, rendered);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReplayTest, testing::ValuesIn(fixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
