/*
 * Turns key names and typed characters into set-1 make codes, each with a flag that separates keys
 * sharing a code. A name is looked up in a table first, then tried as F1 to F9, and a single
 * letter or digit is passed on to the character lookup. That lookup works by position in parallel
 * tables, so their order must not change. Whatever matches nothing gives nullopt.
 */
#include "platform/headless/key_names.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace platform::headless {

namespace {

struct NamedKey {
    std::string_view name;
    pc::PcKey key;
};

// The flag tells apart keys with the same code: 1Ch is Enter without it and KpEnter with it, 48h
// is Kp8 or Up. F10 to F12 stand here because 44h, 57h and 58h do not fit the one-digit rule in
// keyNamed.
constexpr std::array<NamedKey, 23> namedKeys = {{
    {"Esc", {0x01, false}},   {"Enter", {0x1C, false}},  {"KpEnter", {0x1C, true}},
    {"Space", {0x39, false}}, {"Tab", {0x0F, false}},    {"Backspace", {0x0E, false}},
    {"LCtrl", {0x1D, false}}, {"RCtrl", {0x1D, true}},   {"LAlt", {0x38, false}},
    {"RAlt", {0x38, true}},   {"LShift", {0x2A, false}}, {"RShift", {0x36, false}},
    {"Up", {0x48, true}},     {"Down", {0x50, true}},    {"Left", {0x4B, true}},
    {"Right", {0x4D, true}},  {"Kp2", {0x50, false}},    {"Kp4", {0x4B, false}},
    {"Kp6", {0x4D, false}},   {"Kp8", {0x48, false}},    {"F10", {0x44, false}},
    {"F11", {0x57, false}},   {"F12", {0x58, false}},
}};

// Set-1 make codes of the letters A..Z.
constexpr std::array<uint8_t, 26> letterCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The unshifted punctuation of the US layout.
constexpr std::string_view punctuation = "-=[];'`\\,./";
// Each code belongs to the character at the same index of punctuation: ';' is at index 4, so its
// code is 27h.
constexpr std::array<uint8_t, 11> punctuationCodes = {0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28,
                                                      0x29, 0x2B, 0x33, 0x34, 0x35};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); i++) {
        // tolower is undefined for negative values, which a plain char above 7Fh can be, hence the
        // casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Takes '0' to '9' only. For '7', 6 + 2 gives 08h.
std::optional<pc::PcKey> digitKey(char digit) {
    // 1..9 are 02h..0Ah, 0 is 0Bh.
    return pc::PcKey{static_cast<uint8_t>(digit == '0' ? 0x0B : digit - '1' + 0x02), false};
}

}  // namespace

std::optional<pc::PcKey> keyNamed(std::string_view name) {
    for (const NamedKey& entry : namedKeys) {
        if (sameName(entry.name, name)) {
            return entry.key;
        }
    }
    // F1 to F9 have consecutive codes from 3Bh: F5 is 3Bh + 4 = 3Fh.
    if (name.size() == 2 && (name[0] == 'F' || name[0] == 'f') && name[1] >= '1' &&
        name[1] <= '9') {
        return pc::PcKey{static_cast<uint8_t>(0x3B + name[1] - '1'), false};
    }
    // Punctuation is kept out here, so "-" is no key name although keyTyping knows the character.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return keyTyping(name[0]);
    }
    return std::nullopt;
}

std::optional<pc::PcKey> keyTyping(char character) {
    const unsigned char c = static_cast<unsigned char>(character);
    // isalpha may accept letters beyond ASCII in some locales; the bound keeps the index within
    // the 26 codes. 'q' and 'Q' both give index 16, code 10h.
    if (std::isalpha(c) && c < 0x80) {
        return pc::PcKey{letterCodes[std::toupper(c) - 'A'], false};
    }
    if (std::isdigit(c)) {
        return digitKey(character);
    }
    if (character == ' ') {
        return pc::PcKey{0x39, false};
    }
    const size_t at = punctuation.find(character);
    if (at != std::string_view::npos) {
        return pc::PcKey{punctuationCodes[at], false};
    }
    return std::nullopt;
}

std::string keyNameList() {
    return "Esc, F1..F12, Enter, KpEnter, Space, Tab, Backspace, LCtrl, RCtrl, LAlt, RAlt, "
           "LShift, RShift, Up, Down, Left, Right, Kp2, Kp4, Kp6, Kp8, A..Z, 0..9";
}

}  // namespace platform::headless
