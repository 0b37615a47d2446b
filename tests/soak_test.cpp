// Long random play: whole matches through the real match loop on a headless PC, random keys for
// both players every frame, and everything that must always hold checked after every frame.
//
// ZIRKOVAD_SOAK_MATCHES sets the number of matches (one World and seed each) and
// ZIRKOVAD_SOAK_SEED the first seed; the defaults fit a sanitizer build in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keyboard/key_state.h"
#include "pc/random.h"
#include "platform/headless/headless_backend.h"
#include "play/match.h"
#include "rounds/tank_images.h"
#include "runtime/key_poll.h"
#include "screen/low_res.h"
#include "soak_invariants.h"
#include "soak_keys.h"
#include "support/pc_fixture.h"
#include "world/world.h"
#include "world/world_builder.h"

namespace {

constexpr int defaultMatches = 30;
constexpr int framesBeforeEsc = 20000;  // a match nobody can finish is ended like a person would
constexpr size_t failuresShown = 20;

uint64_t setting(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

struct Totals {
    uint64_t matches = 0, rounds = 0, frames = 0, destructions = 0, escMatches = 0;
    uint64_t shotsFired = 0, shotsHit = 0, metersDug = 0, longestMatch = 0;
};

class SoakTest : public testing_support::PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        world::allocateWorld();
        rounds::buildPlayTables();
    }
    void TearDown() override {
        play::setFrameObserver(nullptr);
        keyboard::removeKeyboard();
        screen::leaveLowRes();
        PcFixture::TearDown();
    }

    void playOneMatch(uint64_t seed) {
        makePc(pc::PcConfig{});
        pc::seedRandom(seed);
        world::builder = world::BuilderState{};
        runtime::KeyString lastKey = runtime::noKey;
        while (world::builder.worldStage != world::stageReady) {
            world::continueWorldBuild(lastKey);
        }
        // The overview after the match waits for a key: one comes long after any match.
        backend->scheduleBytes(uint64_t{1} << 60, {0x39, 0xB9});

        seed_ = seed;
        players_ = soak::RandomPlayers(seed * 0x9E3779B97F4A7C15ull + 1);
        matchFrames_ = 0;
        escPressed_ = false;
        lastHits_ = {};
        rounds::matchStats = {};
        rounds::RoundState state;
        play::setFrameObserver(&SoakTest::observe, this);
        play::playMatch(state);
        play::setFrameObserver(nullptr);

        const rounds::MatchStats& stats = rounds::matchStats;
        const int rounds = stats.roundNumber - 1;
        const int wins = stats.wins[1] + stats.wins[2];
        if (rounds > 5) {
            report(0, 0, std::to_string(rounds) + " rounds in one match");
        }
        // Every round not ended by ESC gives exactly one win, so only the last round can lack one.
        if (escPressed_ ? (wins < rounds - 1 || wins > rounds) : (wins != rounds)) {
            report(0, 0, std::to_string(wins) + " wins in " + std::to_string(rounds) + " rounds");
        }
        if (!escPressed_ && std::max(stats.wins[1], stats.wins[2]) != 3) {
            report(0, 0, "the match ended without ESC and without a winner");
        }
        totals_.matches++;
        totals_.rounds += static_cast<uint64_t>(rounds);
        totals_.destructions += static_cast<uint64_t>(wins);
        totals_.escMatches += escPressed_ ? 1 : 0;
        totals_.longestMatch = std::max<uint64_t>(totals_.longestMatch, matchFrames_);
        for (int p = 1; p <= 2; p++) {
            totals_.shotsFired += static_cast<uint64_t>(stats.shotsFired[p]);
            totals_.shotsHit += static_cast<uint64_t>(stats.shotsHit[p]);
            totals_.metersDug += static_cast<uint64_t>(stats.metersDug[p]);
        }
    }

    static void observe(const rounds::RoundState& state, int round, int frame, void* context) {
        static_cast<SoakTest*>(context)->afterFrame(state, round, frame);
    }

    void afterFrame(const rounds::RoundState& state, int round, int frame) {
        if (frame == 1) {
            checker_.startRound();
        }
        // The statistics run through the match, and no hit lands between two rounds.
        rounds::PerPlayer<int> hitsTaken{};
        for (int p = 1; p <= 2; p++) {
            hitsTaken[p] = rounds::matchStats.shotsHit[3 - p] - lastHits_[p];
            lastHits_[p] = rounds::matchStats.shotsHit[3 - p];
        }
        if (round > 5) {
            report(round, frame, "round " + std::to_string(round) + " is played");
        }
        for (const std::string& failure : checker_.check(state, hitsTaken)) {
            report(round, frame, failure);
        }
        matchFrames_++;
        totals_.frames++;
        const bool endMatch = matchFrames_ >= framesBeforeEsc;
        players_.nextFrame(*machine, state, endMatch);
        escPressed_ = escPressed_ || keyboard::keyDown[soak::escScan] != 0;
    }

    void report(int round, int frame, const std::string& failure) {
        failureCount_++;
        if (failureCount_ <= failuresShown) {
            ADD_FAILURE() << "seed " << seed_ << " round " << round << " frame " << frame << ": "
                          << failure;
        }
    }

    soak::FrameChecker checker_;
    soak::RandomPlayers players_{0};
    uint64_t seed_ = 0;
    uint64_t matchFrames_ = 0;
    bool escPressed_ = false;
    rounds::PerPlayer<int> lastHits_{};
    size_t failureCount_ = 0;
    Totals totals_;

  public:
    const Totals& totals() const { return totals_; }
    size_t failureCount() const { return failureCount_; }
};

TEST_F(SoakTest, RandomMatchesKeepEveryRule) {
    const uint64_t matches = setting("ZIRKOVAD_SOAK_MATCHES", defaultMatches);
    const uint64_t firstSeed = setting("ZIRKOVAD_SOAK_SEED", 1);
    for (uint64_t m = 0; m < matches && failureCount() < failuresShown; m++) {
        playOneMatch(firstSeed + m);
    }
    const Totals& t = totals();
    std::printf(
        "soak: %llu matches, %llu rounds, %llu frames (longest match %llu), "
        "%llu destructions, %llu ended by ESC, %llu shots fired, %llu hits, %llu digs; "
        "%zu failures\n",
        static_cast<unsigned long long>(t.matches), static_cast<unsigned long long>(t.rounds),
        static_cast<unsigned long long>(t.frames), static_cast<unsigned long long>(t.longestMatch),
        static_cast<unsigned long long>(t.destructions),
        static_cast<unsigned long long>(t.escMatches),
        static_cast<unsigned long long>(t.shotsFired), static_cast<unsigned long long>(t.shotsHit),
        static_cast<unsigned long long>(t.metersDug), failureCount());
    EXPECT_GT(t.frames, 0u);
}

}  // namespace

namespace {

// The checks themselves: a frame that breaks the rules in several ways at once is reported for
// each of them, so a quiet soak means something.
TEST_F(SoakTest, CheckerReportsBrokenFrames) {
    for (uint8_t* row : world::worldRows) {
        std::memset(row, 0x77, world::worldRowBytes);
    }
    for (int y = 100; y < 400; y++) {
        std::memset(world::worldRows[y] + 50, 0x00, 400);
    }
    rounds::RoundState state;
    state.baseX = {0, 300, 600};
    state.baseY = {0, 200, 200};
    state.tankX = {0, 200, 203};  // too close
    state.tankY = {0, 300, 300};
    state.energy = {0, 11400, 11400};
    state.shield = {0, 0, 11400};  // below 1 with no destruction this round
    rounds::matchStats = {};
    world::worldSet(200, 300, 7);  // rock under Blue's centre, where it will stay
    soak::FrameChecker checker;
    checker.startRound();
    EXPECT_EQ(checker.check(state, {0, 0, 0}).size(), 2u);  // spacing and shield only

    state.tankX[2] = 400;
    state.shield[1] = 11400;
    world::worldSet(150, 150, 4);       // a shot tail left behind
    world::worldSet(300 - 17, 200, 9);  // on Blue's wall: allowed
    state.bursts[3].active = true;      // burstsInUse says 0
    state.soundQueue[100] = 440;        // 100 slots ahead of soundPos 0
    std::vector<std::string> failures = checker.check(state, {0, 0, 0});
    const auto reported = [&](const std::string& part) {
        return std::any_of(failures.begin(), failures.end(),
                           [&](const std::string& f) { return f.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(reported("covers colour 7")) << testing::PrintToString(failures);
    EXPECT_TRUE(reported("colour 4 left"));
    EXPECT_FALSE(reported("colour 9"));
    EXPECT_TRUE(reported("burstsInUse 0"));
    EXPECT_TRUE(reported("sound slot 100"));

    world::worldSet(150, 150, 0);
    world::worldSet(500, 300, 10);  // Green's colour off its walls
    failures = checker.check(state, {0, 0, 0});
    EXPECT_TRUE(reported("colour 10 off Green's base walls")) << testing::PrintToString(failures);

    world::worldSet(500, 300, 0);
    world::worldSet(20, 20, 0);  // a hole in the rock border
    failures = checker.check(state, {0, 0, 0});
    EXPECT_TRUE(reported("row 20 of the rock border")) << testing::PrintToString(failures);
}

}  // namespace
