/*
 * Parses a command line against a table of rules and lays out the same table as usage text.
 * readOptions takes one option per pass, swallows the values its rule names and stores them in
 * GivenOptions, or returns the first error. Callers then query the result by name, and
 * refuseTogether checks pairs that exclude each other. The rule's `values` text drives both
 * halves: split into words, it says how many values to read and what to call a missing one.
 */
#include "apps/common/option_reader.h"

#include <algorithm>

namespace apps {

namespace {

constexpr size_t lineWidth = 79;
constexpr size_t widestColumn = 28;  // names longer than this put their help on the next line

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        // The last word has no space after it, so find gives npos; capping it at the size keeps
        // remove_prefix within the text.
        const size_t end = std::min(text.find(' '), text.size());
        result.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return result;
}

bool optional(std::string_view value) {
    // The length test comes first because front() and back() may not be called on an empty view.
    return value.size() >= 2 && value.front() == '[' && value.back() == ']';
}

bool looksLikeOption(std::string_view word) {
    return word.starts_with("--") || word == "-h";
}

std::string joinWords(const std::vector<std::string_view>& list, size_t from, size_t to,
                      std::string_view separator) {
    std::string text;
    for (size_t i = from; i < to; i++) {
        text += (i == from ? "" : std::string(separator)) + std::string(list[i]);
    }
    return text;
}

// "--join needs HOST[:PORT] and CODE", or with some given, what is still missing.
std::string missingValues(const OptionRule& rule, const std::vector<std::string>& given,
                          const std::vector<std::string_view>& wanted) {
    if (given.empty()) {
        return std::string(rule.name) + " needs " + joinWords(wanted, 0, wanted.size(), " and ");
    }
    std::string shown(rule.name);
    for (const std::string& value : given) {
        shown += " " + value;
    }
    // Needs fewer given than wanted, or the subtraction would wrap. With "HOST[:PORT] CODE" wanted
    // and only "box" given, one is missing: "--join box: CODE is missing".
    const size_t missing = wanted.size() - given.size();
    return shown + ": " + joinWords(wanted, given.size(), wanted.size(), " and ") +
           (missing == 1 ? " is" : " are") + " missing";
}

const OptionRule* ruleNamed(std::span<const OptionRule> rules, std::string_view name) {
    for (const OptionRule& rule : rules) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

}  // namespace

// The pointer leads into the vector, so a later add may leave it dangling.
const GivenOption* GivenOptions::find(std::string_view name) const {
    for (const GivenOption& option : options_) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

std::string GivenOptions::value(std::string_view name) const {
    const GivenOption* option = find(name);
    return option == nullptr || option->values.empty() ? std::string() : option->values[0];
}

std::variant<GivenOptions, OptionError> readOptions(std::span<const char* const> args,
                                                    std::span<const OptionRule> rules) {
    GivenOptions given;
    for (size_t i = 0; i < args.size(); i++) {
        std::string_view word = args[i];
        if (word == "-h") {
            word = "--help";
        }
        std::optional<std::string_view> attached;
        // Only the first '=' splits, so "--name=a=b" gives the value "a=b". "--name=" attaches an
        // empty value, which still counts as one.
        if (const size_t equals = word.find('=');
            word.starts_with("--") && equals != std::string_view::npos) {
            attached = word.substr(equals + 1);
            word = word.substr(0, equals);
        }
        // Values are consumed together with their option below, so a word that arrives here
        // without "--" belongs to nothing and is refused.
        const OptionRule* rule = word.starts_with("--") ? ruleNamed(rules, word) : nullptr;
        if (rule == nullptr) {
            return OptionError{"unknown argument \"" + std::string(args[i]) + "\""};
        }
        if (given.has(rule->name)) {
            return OptionError{std::string(rule->name) + " given twice"};
        }
        const std::vector<std::string_view> wanted = words(rule->values);
        // The name is a view of the rule's own text, not of the argument: -h is found as --help,
        // and the rule's text must outlive the result.
        GivenOption option{rule->name, {}};
        if (wanted.empty() && attached) {
            return OptionError{std::string(rule->name) + " takes no value"};
        }
        if (attached) {
            option.values.emplace_back(*attached);
        }
        // Only a lone bracketed word is optional. "HOST[:PORT]" does not start with a bracket, so
        // it is required.
        const bool mayBeLeftOut = wanted.size() == 1 && optional(wanted[0]);
        while (option.values.size() < wanted.size()) {
            if (i + 1 >= args.size() || looksLikeOption(args[i + 1])) {
                if (mayBeLeftOut) {
                    break;
                }
                return OptionError{missingValues(*rule, option.values, wanted)};
            }
            option.values.emplace_back(args[++i]);
        }
        given.add(std::move(option));
        // Whatever follows is not looked at, so a mistake after --help does not hide the usage;
        // one before it has already been returned as an error.
        if (rule->name == "--help" || rule->name == "--version") {
            break;
        }
    }
    return given;
}

std::optional<OptionError> refuseTogether(const GivenOptions& given, std::string_view a,
                                          std::string_view b) {
    if (given.has(a) && given.has(b)) {
        return OptionError{std::string(a) + " and " + std::string(b) + ": one or the other"};
    }
    return std::nullopt;
}

std::string optionHelp(std::span<const OptionRule> rules) {
    std::vector<std::string> names;
    size_t column = 0;
    for (const OptionRule& rule : rules) {
        std::string name = "  " + std::string(rule.name);
        if (!rule.values.empty()) {
            name += " " + std::string(rule.values);
        }
        // An overlong name does not widen the column for the others. With names of 12, 20 and 40
        // characters the help starts at column 22, and the longest name gets a line of its own.
        if (name.size() <= widestColumn) {
            column = std::max(column, name.size());
        }
        names.push_back(std::move(name));
    }
    column += 2;
    std::string text;
    for (size_t s = 0; s < rules.size(); s++) {
        std::string line = names[s];
        bool lineHasHelp = false;
        for (std::string_view word : words(rules[s].help)) {
            const bool fits = line.size() + 1 + word.size() <= lineWidth;
            // A line is broken only once it holds some help, so a word too long for the width
            // overruns it instead of leaving an empty line.
            if (line.size() >= column && lineHasHelp && !fits) {
                text += line + "\n";
                line.clear();
            }
            if (!lineHasHelp && line.size() + 1 > column) {
                text += line + "\n";  // the name fills the column: its help goes below it
                line.clear();
            }
            if (line.size() < column) {
                line.resize(column, ' ');
            } else {
                line += ' ';
            }
            line += word;
            lineHasHelp = true;
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace apps
