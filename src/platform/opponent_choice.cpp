/*
 * Steps through the choices of opponent, turns a choice into its settings text and back, and words
 * the notices about it. A seat of 0 means no computer, and then the level has no say in the texts.
 * levelName is the one source of the level words, for settings and notices alike.
 */
#include "platform/opponent_choice.h"

namespace platform {

namespace {

// Every seat but 1 gives Green, so callers rule out seat 0 first.
const char* tankName(int seat) {
    return seat == 1 ? "Blue" : "Green";
}

}  // namespace

OpponentChoice nextOpponent(OpponentChoice choice) {
    if (!choice.computer()) {
        return {2, OpponentLevel::easy};
    }
    if (choice.level != OpponentLevel::hard) {
        // Counts on the enumerators standing in order of difficulty. Hard never gets here, so the
        // sum stays within the enum.
        return {choice.computerSeat,
                static_cast<OpponentLevel>(static_cast<int>(choice.level) + 1)};
    }
    // From Green at hard comes Blue at easy; from Blue at hard, the default choice, a second
    // player.
    return choice.computerSeat == 2 ? OpponentChoice{1, OpponentLevel::easy} : OpponentChoice{};
}

const char* levelName(OpponentLevel level) {
    switch (level) {
        case OpponentLevel::easy:
            return "easy";
        case OpponentLevel::normal:
            return "normal";
        case OpponentLevel::hard:
            return "hard";
    }
    return "normal";
}

std::optional<OpponentLevel> levelNamed(std::string_view name) {
    for (OpponentLevel level : {OpponentLevel::easy, OpponentLevel::normal, OpponentLevel::hard}) {
        if (name == levelName(level)) {
            return level;
        }
    }
    return std::nullopt;
}

std::string opponentSetting(OpponentChoice choice) {
    if (!choice.computer()) {
        return "player";
    }
    return std::string(choice.computerSeat == 1 ? "blue " : "green ") + levelName(choice.level);
}

std::optional<OpponentChoice> opponentFromSetting(std::string_view text) {
    if (text == "player") {
        return OpponentChoice{};
    }
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tank = text.substr(0, space);
    // Everything after the first space must be a level word exactly, so "green  hard" with two
    // spaces is refused, as is "Green hard" for its capital.
    const std::optional<OpponentLevel> level = levelNamed(text.substr(space + 1));
    if (!level || (tank != "blue" && tank != "green")) {
        return std::nullopt;
    }
    return OpponentChoice{tank == "blue" ? 1 : 2, *level};
}

std::string opponentTitleNotice(OpponentChoice choice) {
    const std::string who = choice.computer()
                                ? std::string("the computer plays ") +
                                      tankName(choice.computerSeat) + ", " + levelName(choice.level)
                                : std::string("a second player");
    return "Opponent: " + who + " (O to change, H for help)";
}

std::string opponentMatchNotice(OpponentChoice choice) {
    if (!choice.computer()) {
        return {};
    }
    return std::string("The computer plays ") + tankName(choice.computerSeat) + ", " +
           levelName(choice.level);
}

std::string friendTitleNotice() {
    return "Opponent: your friend, online (H for help)";
}

std::string friendKeepsOpponentNotice() {
    return "Online, your friend plays the other tank:\nleave the online game to play the computer";
}

std::string computerGaveWayNotice() {
    return "Online, your friend plays the other tank,\nnot the computer";
}

}  // namespace platform
