// The BIOS keyboard interrupt: what vector 9 runs whenever the game's own handler is not installed.
#include <cstring>

#include "pc/pc.h"

namespace pc {

namespace {

// US layout, scan codes 00h..39h: unshifted and shifted characters (0: no character).
constexpr char normalKeys[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char shiftedKeys[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
constexpr int mappedKeys = sizeof(normalKeys) - 1;
static_assert(sizeof(normalKeys) == sizeof(shiftedKeys));

constexpr uint8_t rightShiftBit = 0x01, leftShiftBit = 0x02, ctrlBit = 0x04, altBit = 0x08;
constexpr uint8_t scrollLockBit = 0x10, numLockBit = 0x20, capsLockBit = 0x40, insertBit = 0x80;

bool extendedPrefix = false;  // the previous byte was E0h

// Scan codes 47h..53h: the keypad. With Num Lock (and not from the separate cursor block) they
// type digits.
constexpr char keypadDigits[] = "789-456+1230.";

// Ctrl goes by the key, not by Shift or Caps Lock: the letters give 1..26, a few punctuation keys
// the remaining control characters (Ctrl+[ is ESC), and the rest no character.
Pc::BiosKey ctrlKey(uint8_t scan) {
    const char ch = normalKeys[scan];
    if (ch >= 'a' && ch <= 'z') {
        return {static_cast<uint8_t>(ch - 'a' + 1), scan};
    }
    switch (ch) {
        case '\x1b':
        case ' ':
            return {static_cast<uint8_t>(ch), scan};
        case '[':
            return {0x1B, scan};
        case '\\':
            return {0x1C, scan};
        case ']':
            return {0x1D, scan};
        case '6':
            return {0x1E, scan};
        case '-':
            return {0x1F, scan};
        case '\r':
            return {'\n', scan};
        case '\b':
            return {0x7F, scan};
        default:
            return {0, scan};
    }
}

Pc::BiosKey translate(uint8_t scan, uint8_t flags, bool extended) {
    const bool shift = (flags & (rightShiftBit | leftShiftBit)) != 0;
    const bool ctrl = (flags & ctrlBit) != 0;
    const bool alt = (flags & altBit) != 0;
    if (scan >= 0x3B && scan <= 0x44) {  // F1..F10
        const uint8_t base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
        return {0, static_cast<uint8_t>(base + scan - 0x3B)};
    }
    if (scan >= 0x47 && scan <= 0x53) {
        if (!extended && ((flags & numLockBit) != 0) != shift) {
            return {static_cast<uint8_t>(keypadDigits[scan - 0x47]), scan};
        }
        if (scan == 0x4A || scan == 0x4E) {
            return {static_cast<uint8_t>(keypadDigits[scan - 0x47]), scan};
        }
        return {0, scan};
    }
    if (scan == 0x57 || scan == 0x58) {  // F11, F12 as int 16h fn 00h reports them
        return {0, static_cast<uint8_t>(scan == 0x57 ? 0x85 : 0x86)};
    }
    if (scan >= mappedKeys) {
        return {0, scan};
    }
    if (alt) {
        return {0, scan};
    }
    if (ctrl) {
        return ctrlKey(scan);
    }
    char ch = shift ? shiftedKeys[scan] : normalKeys[scan];
    if ((flags & capsLockBit) != 0 && ch != 0 && std::strchr("abcdefghijklmnopqrstuvwxyz", ch)) {
        ch = static_cast<char>(ch - 32);
    } else if ((flags & capsLockBit) != 0 && ch != 0 &&
               std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", ch)) {
        ch = static_cast<char>(ch + 32);
    }
    if (extended && scan == 0x1C) {
        return {'\r', 0x1C};  // keypad Enter: fn 00h reports it as Enter
    }
    return {static_cast<uint8_t>(ch), scan};
}

void acknowledge(Pc& machine) {
    const uint8_t control = machine.in(0x61);
    machine.out(0x61, control | 0x80);
    machine.out(0x61, control & 0x7F);
}

}  // namespace

void biosKeyboardInterrupt() {
    Pc& machine = pc();
    const uint8_t byte = machine.in(0x60);
    acknowledge(machine);
    uint8_t& flags = machine.shiftFlags();
    const bool extended = extendedPrefix;
    extendedPrefix = false;
    if (byte == 0xE0) {
        extendedPrefix = true;
    } else if (byte == 0xFF || byte == 0x00) {
        // Overrun: nothing to type.
    } else {
        const bool release = (byte & 0x80) != 0;
        const uint8_t scan = byte & 0x7F;
        auto hold = [&](uint8_t bit) {
            flags =
                release ? static_cast<uint8_t>(flags & ~bit) : static_cast<uint8_t>(flags | bit);
        };
        switch (scan) {
            case 0x2A:
                if (!extended) {  // E0 2A is the keyboard's fake shift around cursor keys
                    hold(leftShiftBit);
                }
                break;
            case 0x36:
                if (!extended) {
                    hold(rightShiftBit);
                }
                break;
            case 0x1D:
                hold(ctrlBit);
                break;
            case 0x38:
                hold(altBit);
                break;
            case 0x3A:
                if (!release)
                    flags ^= capsLockBit;
                break;
            case 0x45:
                if (!release)
                    flags ^= numLockBit;
                break;
            case 0x46:
                if (!release)
                    flags ^= scrollLockBit;
                break;
            default:
                if (!release) {
                    if (scan == 0x52) {
                        flags ^= insertBit;
                    }
                    const Pc::BiosKey key = translate(scan, flags, extended);
                    if (!(key.character == 0 && key.scanCode == 0)) {
                        machine.biosBufferPut(key);
                    }
                }
                break;
        }
    }
    machine.out(0x20, 0x20);
}

bool biosReadsKeyboard(const Pc& pc) {
    return pc.getInterruptVector(9) == &biosKeyboardInterrupt;
}

}  // namespace pc
