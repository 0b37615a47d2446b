// How well the computer plays: how fast it reacts, how well it aims and how wisely it judges.
// Every level sees the same screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace opponent {

enum class Level : uint8_t { easy, normal, hard };

struct LevelTraits {
    int reactionFrames;  // from seeing the other tank or a shot to acting on it
    int aimSlack;        // pixels off the line of fire at which it still fires
    int homeMargin;      // energy kept in hand for the way back to a base
    int shieldRetreat;   // shield (meter columns) at which it breaks off to repair
    bool dodges;         // steps out of the line of incoming shots
    bool fastDigs;       // fires while digging toward the other tank
    bool leads;          // aims where a moving tank will be when the shot gets there
};

const LevelTraits& traitsOf(Level level);
std::optional<Level> levelNamed(std::string_view name);
std::string_view levelName(Level level);

}  // namespace opponent
