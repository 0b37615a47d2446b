#include "opponent/level.h"

namespace opponent {

namespace {

// A person reacts in about a quarter of a second, five frames; a quick one in two or three.
constexpr LevelTraits easyTraits{9, 5, 600, 0, false, false};
constexpr LevelTraits normalTraits{5, 3, 1600, 14, true, false};
constexpr LevelTraits hardTraits{2, 3, 1600, 20, true, true};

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
