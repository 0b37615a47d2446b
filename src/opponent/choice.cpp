/*
 * Turns command-line options into a ComputerChoice and runs the players it names. Options are
 * applied one by one in any order, then checked together; an empty result means success, a string
 * is the error message. The group passes each poll on to its current players.
 */
#include "opponent/choice.h"

namespace opponent {

std::optional<std::string> applyComputerOption(ComputerChoice& choice, std::string_view option,
                                               std::string_view value) {
    if (option == "--computer-both") {
        choice.seats[1] = choice.seats[2] = true;
        return std::nullopt;
    }
    if (option == "--computer") {
        if (value == "blue") {
            choice.seats[1] = true;
        } else if (value == "green") {
            choice.seats[2] = true;
        } else {
            return "--computer \"" + std::string(value) + "\": the computer plays green or blue";
        }
        return std::nullopt;
    }
    // Any option not matched above is read as a level, so callers must filter out foreign options
    // first.
    const std::optional<Level> level = levelNamed(value);
    if (!level) {
        return "--level \"" + std::string(value) + "\": easy, normal or hard";
    }
    choice.level = *level;
    // Recorded separately because an explicit normal looks the same as the default.
    choice.levelGiven = true;
    return std::nullopt;
}

std::optional<std::string> checkComputerChoice(const ComputerChoice& choice) {
    if (choice.levelGiven && !choice.any()) {
        return "--level needs --computer";
    }
    return std::nullopt;
}

ComputerPlayers::ComputerPlayers(const ComputerChoice& choice, const pc::SeatLayout& keys,
                                 uint64_t seed)
    : keys_(keys), seed_(seed) {
    choose(choice);
}

void ComputerPlayers::choose(const ComputerChoice& choice) {
    // Destroys the old players, so pointers obtained earlier from seat() dangle.
    players_.clear();
    for (int p = 1; p <= 2; p++) {
        if (choice.seats[p]) {
            // Both seats can share one seed because ComputerPlayer mixes in the player number.
            players_.push_back(std::make_unique<ComputerPlayer>(
                ComputerSettings{p, choice.level, seed_, keys_.seats[p]}));
        }
    }
}

void ComputerPlayers::installInto(pc::Backend& backend) {
    // Registering the group lets choose() replace players without installing again.
    backend.addInputSource(*this);
}

void ComputerPlayers::poll(pc::Pc& pc, std::vector<uint8_t>& bytes) {
    for (const std::unique_ptr<ComputerPlayer>& player : players_) {
        player->poll(pc, bytes);
    }
}

ComputerPlayer* ComputerPlayers::seat(int player) {
    for (const std::unique_ptr<ComputerPlayer>& computer : players_) {
        if (computer->settings().player == player) {
            return computer.get();
        }
    }
    return nullptr;
}

}  // namespace opponent
