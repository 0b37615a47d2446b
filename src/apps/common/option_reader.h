// The command line of the window and of the headless runner, read one way: `--name value` and
// `--name=value` alike, each option at most once, and a usage whose columns line up.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace apps {

// One option. `values` is what follows it as the usage shows it, one word a value: "" for none,
// "N", "HOST[:PORT] CODE"; "[PORT]" is one value that may be left out.
struct OptionRule {
    std::string_view name;
    std::string_view values;
    std::string_view help;  // one paragraph; the usage wraps it
};

struct GivenOption {
    std::string_view name;
    std::vector<std::string> values;  // as many as the rule names; none for a left-out [VALUE]
};

class GivenOptions {
  public:
    const GivenOption* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The option's first value; empty when it was not given or has none.
    std::string value(std::string_view name) const;
    const std::vector<GivenOption>& inOrder() const { return options_; }
    void add(GivenOption option) { options_.push_back(std::move(option)); }

  private:
    std::vector<GivenOption> options_;
};

struct OptionError {
    std::string message;
};

// Reads `args` (the command line without the program's name). An unknown option or stray word,
// an option given twice, a value given to an option without one, and a value left out are
// errors. A value is left out where the line ends or the next word starts with "--" (a value
// such as -2 is taken). `--help` (also `-h`) and `--version` end the reading where they stand.
std::variant<GivenOptions, OptionError> readOptions(std::span<const char* const> args,
                                                    std::span<const OptionRule> rules);

// A program's command line as read: its options, a request for the usage or the version, or
// what is wrong with it.
struct HelpRequested {};
struct VersionRequested {};
struct UsageError {
    std::string message;
};
template <typename Options>
using CommandLine = std::variant<Options, HelpRequested, VersionRequested, UsageError>;

// Reads the program's command line against `rules`; `optionsFrom` makes the program's options of
// what was given unless --help or --version was asked for or the line was wrong.
template <typename Options>
CommandLine<Options> readCommandLine(int argc, const char* const* argv,
                                     std::span<const OptionRule> rules,
                                     CommandLine<Options> (*optionsFrom)(const GivenOptions&)) {
    auto read = readOptions(std::span(argv + 1, argc > 1 ? argc - 1 : 0), rules);
    if (const OptionError* error = std::get_if<OptionError>(&read)) {
        return UsageError{error->message};
    }
    const GivenOptions& given = std::get<GivenOptions>(read);
    if (given.has("--help")) {
        return HelpRequested{};
    }
    if (given.has("--version")) {
        return VersionRequested{};
    }
    return optionsFrom(given);
}

// "A and B: one or the other" when both were given.
std::optional<OptionError> refuseTogether(const GivenOptions& given, std::string_view a,
                                          std::string_view b);

// The options, one a paragraph: the name and its values in the first column, the help beside
// them, wrapped to 79 columns (below the name where the name is too long for the column).
std::string optionHelp(std::span<const OptionRule> rules);

}  // namespace apps
