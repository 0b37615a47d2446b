// The computer player: on a play screen filled by hand from a small World, with its own
// tank moved by the keys it presses, and in whole headless matches against itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "apps/runner/session.h"
#include "keyboard/pad_layout.h"
#include "opponent/aiming.h"
#include "opponent/computer_player.h"
#include "opponent/sightings.h"
#include "platform/headless/script.h"
#include "play/match.h"
#include "play/state_hash.h"
#include "rounds/round_state.h"
#include "screen/play_screen.h"
#include "support/scripted_players.h"

namespace {

using opponent::Point;

// A World of dirt with a base, two tanks and the play screen they would show: the computer's
// tank goes where its keys take it, one pixel a frame, as through open tunnel.
class ScreenWorld {
  public:
    static constexpr int width = 420;
    static constexpr int height = 300;

    // Player numbers are 1 and 2, so 3 - me_ is the other one: 3 - 1 = 2 and 3 - 2 = 1. Any other
    // number would break that indexing.
    explicit ScreenWorld(int computerPlayer) : me_(computerPlayer) {
        uint32_t state = 12345;
        // A small generator with a fixed start speckles the ground with colours 6 and 8, so each
        // run sees the same dirt. The unsigned arithmetic wraps by definition.
        for (auto& pixel : ground_) {
            state = state * 1103515245u + 12345u;
            pixel = (state >> 16) & 1 ? 6 : 8;
        }
        tanks_[me_] = {110, 150};
        tanks_[3 - me_] = {330, 150};
        // The bases go into the ground around the starting places and stay there when the tanks
        // move, so this has to follow the two assignments above.
        for (int p = 1; p <= 2; p++) {
            drawBase(tanks_[p], static_cast<uint8_t>(8 + p));
        }
        directions_ = {0, 2, 6};
    }

    // Hands out a reference, so a test can put a tank anywhere. Nothing clamps the centre, and
    // draw() copies a view that begins 38 pixels above and up to 38 pixels left of it, so keep
    // clear of the edges.
    Point& tank(int player) { return tanks_[player]; }
    int& direction(int player) { return directions_[player]; }
    // Sets the computer's own meter, 0 to 44 columns; the other player's is drawn full.
    void setEnergy(int columns) { energy_ = columns; }

    // The frame the game would draw, then the computer's look at it.
    std::vector<uint8_t> frame(opponent::ComputerPlayer& computer) {
        // Drawing comes first, so the computer judges the positions left by the previous frame,
        // and the keys it answers with show up in the next picture.
        draw();
        std::vector<uint8_t> bytes;
        computer.look(video_.data(), true, bytes);
        follow(bytes);
        return bytes;
    }

    const std::array<bool, 5>& held() const { return held_; }  // up, down, left, right, fire

  private:
    // Clears a 33 x 33 room and puts a wall 17 pixels from the centre. The top and bottom walls
    // leave out x from -3 to 3, a gap of 7 pixels, just the width of the square a tank is painted
    // in; the side walls are solid.
    void drawBase(Point centre, uint8_t colour) {
        for (int y = -16; y <= 16; y++) {
            for (int x = -16; x <= 16; x++) {
                at(centre.x + x, centre.y + y) = 0;
            }
        }
        for (int x = -17; x <= 17; x++) {
            if (std::abs(x) >= 4) {
                at(centre.x + x, centre.y - 17) = colour;
                at(centre.x + x, centre.y + 17) = colour;
            }
        }
        for (int y = -16; y <= 16; y++) {
            at(centre.x - 17, centre.y + y) = colour;
            at(centre.x + 17, centre.y + y) = colour;
        }
    }

    uint8_t& at(int x, int y) { return ground_[y * width + x]; }

    // The keys decide the next frame's move, as the steering would: a key held in the frame
    // before moves the tank, the first frame only turns it.
    void follow(const std::vector<uint8_t>& bytes) {
        const pc::SeatKeys keys = keyboard::padLayout().seats[me_];
        const uint8_t codes[5] = {keys.up, keys.down, keys.left, keys.right, keys.fire};
        for (uint8_t byte : bytes) {
            for (int i = 0; i < 5; i++) {
                // The low seven bits name the key and the top bit means release: 0x91 lets go of
                // the key that 0x11 pressed. Keys without a byte in this frame keep their state.
                if ((byte & 0x7F) == codes[i]) {
                    held_[i] = (byte & 0x80) == 0;
                }
            }
        }
        // Opposite keys held together cancel to 0. Rows count downwards, so down is positive.
        const int dx = held_[3] - held_[2];
        const int dy = held_[1] - held_[0];
        const int direction = opponent::directionOf(dx, dy);
        if (direction == opponent::noDirection) {
            // With no direction held the tank counts as stopped, so the next press again spends
            // its first frame on turning alone.
            moving_ = false;
            return;
        }
        // The turn happens even when the move below is refused.
        directions_[me_] = direction;
        // Tanks keep their centres 6 pixels apart.
        const int ox = tanks_[me_].x + dx - tanks_[3 - me_].x;
        const int oy = tanks_[me_].y + dy - tanks_[3 - me_].y;
        // Compares squares, 36 being 6 x 6, for the place the tank would reach: an offset of (5,
        // 3) gives 34 and is refused, (6, 0) gives 36 and is allowed. Ground and walls are not
        // looked at.
        if (moving_ && ox * ox + oy * oy >= 36) {
            tanks_[me_].x += dx;
            tanks_[me_].y += dy;
        }
        // Set even after a refused move, and kept through a change of direction, so a tank under
        // way turns and moves in the same frame.
        moving_ = true;
    }

    void paintTank(std::vector<uint8_t>& world, int player) {
        const Point c = tanks_[player];
        const int d = directions_[player];
        // The barrel runs from the centre outwards, 2 steps on a diagonal and 3 on a straight
        // heading, and replaces the body colour where it lies within the tank's shape.
        const int barrel = opponent::diagonal(d) ? 2 : 3;
        for (int y = -3; y <= 3; y++) {
            for (int x = -3; x <= 3; x++) {
                if (!opponent::tankCovers(d, x, y)) {
                    continue;
                }
                uint8_t colour = static_cast<uint8_t>(8 + player);
                for (int k = 0; k <= barrel; k++) {
                    if (x == k * opponent::stepX[d] && y == k * opponent::stepY[d]) {
                        colour = 14;
                    }
                }
                world[(c.y + y) * width + c.x + x] = colour;
            }
        }
    }

    void draw() {
        video_.fill(0);
        // 80 x 100 cells of character and attribute, 160 bytes a row: a shaded background that the
        // panels then cover.
        for (int i = 0; i < 8000; i++) {
            video_[2 * i] = 176;
            video_[2 * i + 1] = 0x01;
        }
        // Bounds are inclusive and count cells. Character 221 is a left half block, so a cell
        // shows two pixels: the attribute's low four bits on the left, the high four on the right.
        const auto fill = [&](int left, int top, int right, int bottom, uint8_t attribute) {
            for (int row = top; row <= bottom; row++) {
                for (int column = left; column <= right; column++) {
                    video_[160 * row + 2 * column] = 221;
                    video_[160 * row + 2 * column + 1] = attribute;
                }
            }
        };
        // The same panels for both halves of the screen, 40 columns apart. The two black slots lie
        // inside the 0xDD panel and so must be filled after it.
        for (int d : {0, 40}) {
            fill(1 + d, 2, 38 + d, 72, 0);
            fill(4 + d, 75, 35 + d, 97, 0xDD);
            fill(12 + d, 79, 32 + d, 82, 0);
            fill(12 + d, 90, 32 + d, 93, 0);
        }
        // Tanks are painted on a copy, which keeps the ground free of trails. Both views are cut
        // from this one picture, so each shows the other tank when it is near.
        std::vector<uint8_t> world = ground_;
        paintTank(world, 1);
        paintTank(world, 2);
        for (int p = 1; p <= 2; p++) {
            const Point c = tanks_[p];
            // Rounds down to an even column, since a cell holds two pixels: a centre at x 110 or
            // 111 gives left = 72, and the tank stands at view column 38 or 39.
            const int left = 2 * (c.x / 2) - 38;
            const int top = c.y - 38;
            for (int y = 0; y < opponent::viewHeight; y++) {
                for (int x = 0; x < opponent::viewWidth; x += 2) {
                    // Left pixel in the low four bits, right pixel in the high four; the shift
                    // binds tighter than the or. Here x serves as pixel column and byte offset
                    // alike, two pixels to a two-byte cell.
                    const uint8_t pair =
                        static_cast<uint8_t>(world[(top + y) * width + left + x] |
                                             world[(top + y) * width + left + x + 1] << 4);
                    video_[screen::viewCellOffset[p] + 160 * y + x] = pair;
                }
            }
            // Pixels 1 to 44 after the base are the bar. With energy_ at 2, pixels 1 and 2 are lit
            // and the other 42 are painted 0.
            for (int i = 1; i <= 44; i++) {
                plot(screen::meterBarBase[p] + i, screen::energyBarRow,
                     i <= (p == me_ ? energy_ : 44) ? screen::energyBarColour : 0);
                plot(screen::meterBarBase[p] + i, screen::shieldBarRow, screen::shieldBarColour);
            }
        }
    }

    // Changes one half of a cell's attribute and keeps its neighbour: x = 5 goes to the high four
    // bits of byte 5 in the row, x = 4 to the low four of the same byte.
    void plot(int x, int y, uint8_t colour) {
        uint8_t& attribute = video_[160 * y + (x & ~1) + 1];
        attribute = (x & 1) != 0 ? static_cast<uint8_t>((attribute & 0x0F) | colour << 4)
                                 : static_cast<uint8_t>((attribute & 0xF0) | colour);
    }

    int me_;
    std::vector<uint8_t> ground_ = std::vector<uint8_t>(width * height);
    // Indexed by player number, as directions_ is; slot 0 is unused.
    std::array<Point, 3> tanks_{};
    std::array<int, 3> directions_{};
    std::array<uint8_t, 32768> video_{};
    std::array<bool, 5> held_{};
    // Whether a direction was held in the frame before; follow() moves the tank only then.
    bool moving_ = false;
    int energy_ = 44;
};

// The 7 is a fixed seed, so playMatch's own seed varies the session but not the computer players.
opponent::ComputerPlayer makeComputer(int player, opponent::Level level) {
    return opponent::ComputerPlayer({player, level, 7, keyboard::padLayout().seats[player]});
}

// The other tank comes into line of fire, east of it in its base where it refuels: it turns
// and fires no later than its reaction time allows (then a frame to turn, one to fire).
TEST(ComputerPlayer, TurnsAndFiresAtATankInLineWithinItsReactionTime) {
    for (const opponent::Level level :
         {opponent::Level::easy, opponent::Level::normal, opponent::Level::hard}) {
        SCOPED_TRACE(std::string(opponent::levelName(level)));
        ScreenWorld world(1);
        opponent::ComputerPlayer computer = makeComputer(1, level);
        // Short of energy in its base it stays there to refuel.
        world.setEnergy(2);
        // A few frames to settle on refuelling before the other tank appears; the assertion below
        // confirms it.
        for (int frame = 0; frame < 5; frame++) {
            world.frame(computer);
        }
        ASSERT_EQ(computer.brain().aim(), opponent::Brain::Aim::refuel);
        world.direction(1) = 0;
        // At 13 pixels the other tank reaches columns 10 to 16, still inside the wall at 17 if the
        // computer sits at the base's centre, so no wall stands between them.
        world.tank(2) = {world.tank(1).x + 13, world.tank(1).y};
        int firedAfter = -1;
        for (int frame = 1; frame <= 20 && firedAfter < 0; frame++) {
            world.frame(computer);
            if (world.held()[4]) {
                // held() already includes this frame's keys, so the shot is judged from the
                // position and heading they produced. A miss of up to 3 still meets a tank that
                // extends 3 pixels from its centre.
                const std::optional<opponent::Pass> pass =
                    opponent::shotPass(world.tank(1), world.direction(1), world.tank(2));
                ASSERT_TRUE(pass.has_value());
                EXPECT_LE(pass->miss, 3) << "fires pointing " << world.direction(1);
                firedAfter = frame;
            }
        }
        // Fails when it never fired, as firedAfter is then still -1.
        EXPECT_GE(firedAfter, 1);
        EXPECT_LE(firedAfter, opponent::traitsOf(level).reactionFrames + 3);
    }
}

// Far out with its energy meter nearly empty, it turns for its base and gets nearer to it.
TEST(ComputerPlayer, WithLowEnergyHeadsForItsBase) {
    ScreenWorld world(2);
    opponent::ComputerPlayer computer = makeComputer(2, opponent::Level::normal);
    // A copy, so it stays at the starting place while the tank drives off.
    const Point base = world.tank(2);
    int frames = 0;
    while (std::abs(world.tank(2).x - base.x) + std::abs(world.tank(2).y - base.y) < 60) {
        world.frame(computer);
        ASSERT_LT(++frames, 2000) << "it never left its base";
    }
    // The larger axis distance, because a diagonal step covers a pixel on both axes in one frame.
    // Having gone 60 in the sum of both axes, the tank is at least 30 away by this measure, so the
    // bound of before - 30 cannot be negative.
    const auto away = [&] {
        return std::max(std::abs(world.tank(2).x - base.x), std::abs(world.tank(2).y - base.y));
    };
    const int before = away();
    world.setEnergy(4);
    for (int frame = 0; frame < 80; frame++) {
        world.frame(computer);
    }
    // Either aim will do: it may still be driving or have arrived within the 80 frames.
    EXPECT_TRUE(computer.brain().aim() == opponent::Brain::Aim::home ||
                computer.brain().aim() == opponent::Brain::Aim::refuel);
    EXPECT_LE(away(), before - 30);
}

// A whole match of the computer against itself: someone wins, every key it touched is its own
// tank's, no key changes twice in a frame, and a second run gives the same frames.
struct MatchRecord {
    std::vector<uint64_t> hashes;
    int wins[3] = {};
    bool foreignKey = false;
    bool doubleChange = false;
};

// Sits between the computer player and the machine, passing its keys on unchanged while noting
// rule breaches. It keeps a reference, so the record must outlive the session's run.
class Watched final : public pc::InputSource {
  public:
    Watched(int player, MatchRecord& record)
        : computer_(makeComputer(player, opponent::Level::hard)),
          keys_(keyboard::padLayout().seats[player]),
          record_(record) {}

    void poll(pc::Pc& pc, std::vector<uint8_t>& bytes) override {
        // Collected apart, because bytes may already hold the other player's keys, which would be
        // taken for foreign ones.
        std::vector<uint8_t> mine;
        computer_.poll(pc, mine);
        std::array<int, 128> changes{};
        for (uint8_t byte : mine) {
            const uint8_t code = byte & 0x7F;
            record_.foreignKey = record_.foreignKey ||
                                 (code != keys_.up && code != keys_.down && code != keys_.left &&
                                  code != keys_.right && code != keys_.fire);
            // Press and release share a code, so 0x11 followed by 0x91 in one poll counts 2 and
            // sets the flag. Both flags stay set once raised.
            record_.doubleChange = record_.doubleChange || ++changes[code] > 1;
        }
        bytes.insert(bytes.end(), mine.begin(), mine.end());
    }

  private:
    opponent::ComputerPlayer computer_;
    pc::SeatKeys keys_;
    MatchRecord& record_;
};

MatchRecord playMatch(uint64_t seed) {
    MatchRecord record;
    runner::SessionOptions options;
    options.seed = seed;
    runner::Session session(options);
    Watched blue(1, record), green(2, record);
    session.backend().addInputSource(blue);
    session.backend().addInputSource(green);
    // The lambda captures nothing and gets the record through the context pointer; the observer is
    // cleared after the run because that pointer refers to a local.
    play::setFrameObserver(
        [](const rounds::RoundState& state, int, int, void* context) {
            static_cast<MatchRecord*>(context)->hashes.push_back(play::stateHash(state));
        },
        &record);
    std::istringstream text("wait 40\ntap F1\n");
    auto script = std::get<platform::headless::Script>(platform::headless::parseScript(text));
    script.expectExit = true;  // the overview waits for a key that never comes
    session.run(script, [](const std::string&, pc::Pc&, uint64_t) {});
    play::setFrameObserver(nullptr);
    record.wins[1] = rounds::matchStats.wins[1];
    record.wins[2] = rounds::matchStats.wins[2];
    return record;
}

// A person who hides cannot hold out: idle in the base, sitting there firing and turning, or
// dug in just outside firing to both sides, the computer wins the match within half an hour.
TEST(ComputerPlayer, BeatsPlayersWhoHideWithinHalfAnHour) {
    struct Case {
        const char* script;
        opponent::Level level;
        int computerSeat;
        uint64_t seed;
    };
    const Case cases[] = {
        {"idle", opponent::Level::normal, 1, 11},
        {"sitter", opponent::Level::normal, 1, 11},
        {"sitter", opponent::Level::hard, 2, 20},
        {"digout", opponent::Level::hard, 2, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " against " +
                     std::string(opponent::levelName(c.level)) + ", seed " +
                     std::to_string(c.seed));
        runner::SessionOptions options;
        options.seed = c.seed;
        runner::Session session(options);
        const pc::SeatLayout keys = keyboard::padLayout();
        const int person = 3 - c.computerSeat;
        opponent::ComputerPlayer computer(
            {c.computerSeat, c.level, c.seed, keys.seats[c.computerSeat]});
        // The hider is also the observer's context below: it is shown the round's state through
        // watch(), and the observer must be cleared before the hider is destroyed at the end of
        // the pass.
        std::unique_ptr<scripted::ScriptedPlayer> hider =
            scripted::makeScripted(c.script, person, keys.seats[person], 3);
        ASSERT_NE(hider, nullptr);
        session.backend().addInputSource(computer);
        session.backend().addInputSource(*hider);
        play::setFrameObserver(
            [](const rounds::RoundState& state, int, int, void* context) {
                static_cast<scripted::ScriptedPlayer*>(context)->watch(&state);
            },
            hider.get());
        constexpr uint64_t halfAnHour = 30ull * 60 * 1'000'000;
        // The half hour counts from tick 40, where the script taps F1, so the wait before it costs
        // no playing time. A match cut off here shows up as fewer than 3 wins.
        session.backend().stopAt(platform::headless::tickToMicros(40) + halfAnHour);
        std::istringstream text("wait 40\ntap F1\n");
        auto script = std::get<platform::headless::Script>(platform::headless::parseScript(text));
        script.expectExit = true;
        session.run(script, [](const std::string&, pc::Pc&, uint64_t) {});
        play::setFrameObserver(nullptr);
        EXPECT_EQ(rounds::matchStats.wins[c.computerSeat], 3)
            << "score " << rounds::matchStats.wins[1] << ":" << rounds::matchStats.wins[2];
    }
}

TEST(ComputerPlayer, PlaysAWholeMatchToAWinnerTheSameWayTwice) {
    const MatchRecord first = playMatch(5);
    EXPECT_TRUE(first.wins[1] == 3 || first.wins[2] == 3)
        << "score " << first.wins[1] << ":" << first.wins[2];
    EXPECT_FALSE(first.foreignKey);
    EXPECT_FALSE(first.doubleChange);
    // Runs in the same process, so state left over from the first match would show as a difference
    // too. Comparing the vectors also compares the number of frames.
    const MatchRecord second = playMatch(5);
    EXPECT_EQ(first.hashes, second.hashes);
}

}  // namespace
