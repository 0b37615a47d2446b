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
    int homeMargin;      // energy kept in hand beyond what the way back to its base costs
    int shieldRetreat;   // shield (meter columns) at which it breaks off to repair
    bool dodges;         // steps out of the way of shots and of a barrel pointing at it
    bool fastDigs;       // fires ahead through dirt toward a tank it has lined up, further off
    bool leads;          // aims where a moving tank will be when the shot gets there
    bool plansRefuel;    // tops up when near its base rather than only when low
    int patienceFrames;  // with nothing changing for this long, it tries another approach
    int lapseEvery;      // now and then it forgets the other tank and hesitates (0 never)
};

const LevelTraits& traitsOf(Level level);
std::optional<Level> levelNamed(std::string_view name);
std::string_view levelName(Level level);

}  // namespace opponent
