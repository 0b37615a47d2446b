// Who the computer plays, as the programs' command lines say it: --computer green|blue,
// --level easy|normal|hard and, in the headless runner, --computer-both.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opponent/computer_player.h"
#include "opponent/level.h"
#include "pc/pc.h"
#include "pc/seat_keys.h"

namespace opponent {

struct ComputerChoice {
    std::array<bool, 3> seats{};  // 1 Blue, 2 Green
    Level level = Level::normal;
    bool levelGiven = false;
    bool any() const { return seats[1] || seats[2]; }
};

// Applies one option; the message for a bad value.
std::optional<std::string> applyComputerOption(ComputerChoice& choice, std::string_view option,
                                               std::string_view value);
// After all options: --level alone means nothing.
std::optional<std::string> checkComputerChoice(const ComputerChoice& choice);

// The chosen computer players, each on its seat's keys, installed into a backend for as long as
// they live.
class ComputerPlayers final : public pc::InputSource {
  public:
    ComputerPlayers(const ComputerChoice& choice, const pc::SeatLayout& keys, uint64_t seed);
    void installInto(pc::Backend& backend);
    ComputerPlayer* seat(int player);
    // Another choice, taken on the title: the players start afresh, as for a new run.
    void choose(const ComputerChoice& choice);

    void poll(pc::Pc& pc, std::vector<uint8_t>& bytes) override;

  private:
    pc::SeatLayout keys_;
    uint64_t seed_;
    std::vector<std::unique_ptr<ComputerPlayer>> players_;
};

}  // namespace opponent
