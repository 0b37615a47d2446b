// The title's chooser and the command line name the same opponents: the window's and the page's
// chooser speak of them as the presentation does, the computer players as the command line does.
#pragma once

#include <optional>

#include "opponent/choice.h"
#include "opponent/level.h"
#include "platform/opponent_choice.h"

namespace apps {

inline opponent::ComputerChoice computerChoiceOf(const platform::OpponentChoice& choice) {
    opponent::ComputerChoice computer;
    if (choice.computer()) {
        computer.seats[choice.computerSeat] = true;
        computer.level = *opponent::levelNamed(platform::levelName(choice.level));
        computer.levelGiven = true;
    }
    return computer;
}

// None when the computer plays both tanks, which the chooser never offers.
inline std::optional<platform::OpponentChoice> opponentChoiceOf(
    const opponent::ComputerChoice& choice) {
    if (choice.seats[1] && choice.seats[2]) {
        return std::nullopt;
    }
    if (!choice.any()) {
        return platform::OpponentChoice{};
    }
    return platform::OpponentChoice{choice.seats[1] ? 1 : 2,
                                    *platform::levelNamed(opponent::levelName(choice.level))};
}

// The tanks the computer plays as bits, as platform::PersonKeys takes them: 1 Blue, 2 Green.
inline int computerSeatsOf(const opponent::ComputerChoice& choice) {
    return (choice.seats[1] ? 1 : 0) | (choice.seats[2] ? 2 : 0);
}

}  // namespace apps
