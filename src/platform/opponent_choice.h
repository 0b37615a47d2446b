// Who plays against the person at the keyboard, as the title's chooser (the O key) steps through
// it, as the settings keep it, and how the player is told of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class OpponentLevel : uint8_t { easy, normal, hard };

struct OpponentChoice {
    int computerSeat = 0;  // 0 a second player at the same keyboard; 1 Blue, 2 Green
    OpponentLevel level = OpponentLevel::normal;  // only while the computer plays
    bool computer() const { return computerSeat != 0; }
    bool operator==(const OpponentChoice&) const = default;
};

// A second player, then the computer as Green at easy, normal and hard, then as Blue at the
// same three, then a second player again.
OpponentChoice nextOpponent(OpponentChoice choice);

// "easy", "normal", "hard": the command line's and the settings' word.
const char* levelName(OpponentLevel level);
std::optional<OpponentLevel> levelNamed(std::string_view name);

// The settings' form: "player", or the tank and the level ("green normal").
std::string opponentSetting(OpponentChoice choice);
std::optional<OpponentChoice> opponentFromSetting(std::string_view text);

// On the title: who the next match is against, and the key that changes it.
std::string opponentTitleNotice(OpponentChoice choice);
// In a match against the computer: which tank it plays and how well; empty for a second player.
std::string opponentMatchNotice(OpponentChoice choice);

// While a friend's page plays the other tank: the title's line, why O chooses nothing, and why
// the computer chosen before gave way.
std::string friendTitleNotice();
std::string friendKeepsOpponentNotice();
std::string computerGaveWayNotice();

}  // namespace platform
