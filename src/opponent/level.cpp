#include "opponent/level.h"

namespace opponent {

namespace {

// A person reacts in about a third of a second, six frames; a quick one in two, a slow one in
// more than half a second. A careful player comes home before the static, below 3200, blinds
// it; a beginner cuts it fine, fires wide, forgets where the other went and stops to think.
constexpr LevelTraits easyTraits{14, 5, 600, 0, false, false, false, false, 500, 700};
constexpr LevelTraits normalTraits{6, 3, 2200, 14, true, false, false, false, 300, 0};
constexpr LevelTraits hardTraits{2, 3, 3200, 14, true, true, true, true, 200, 0};

}  // namespace

const LevelTraits& traitsOf(Level level) {
    switch (level) {
        case Level::easy:
            return easyTraits;
        case Level::normal:
            return normalTraits;
        case Level::hard:
            break;
    }
    return hardTraits;
}

std::optional<Level> levelNamed(std::string_view name) {
    if (name == "easy") {
        return Level::easy;
    }
    if (name == "normal") {
        return Level::normal;
    }
    if (name == "hard") {
        return Level::hard;
    }
    return std::nullopt;
}

std::string_view levelName(Level level) {
    switch (level) {
        case Level::easy:
            return "easy";
        case Level::normal:
            return "normal";
        case Level::hard:
            break;
    }
    return "hard";
}

}  // namespace opponent
