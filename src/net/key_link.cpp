/*
 * Wraps the game's keyboard handler so that physical keys and the keys a frame sees live in
 * separate tables. On an interrupt the players' entries are swapped, the handler runs on the
 * physical state, and they are swapped back. localKeys reads that physical state as one set of
 * bits, and present writes both players' bits into the game's table. The interrupt is a static
 * function, so it finds its object through `attached`.
 */
#include "net/key_link.h"

#include <array>

#include "net/protocol.h"
#include "pc/pc.h"

namespace net {

namespace {

constexpr uint8_t keyboardVector = 9;
KeyLink* attached = nullptr;

// Every entry of the table a player's keys occupy, Blue's extra down key included.
constexpr std::array<uint16_t, 12> playerEntries = {29, 17, 45, 32, 30, 31,
                                                    28, 72, 80, 77, 75, keyboard::escKey};

bool held(const keyboard::KeyDownTable& table, uint16_t scan) {
    return table[scan] != 0;
}

uint8_t keysOfSet(const keyboard::KeyDownTable& table, int p) {
    const keyboard::KeyAssignment& a = keyboard::keyAssignment;
    uint8_t keys = 0;
    keys |= held(table, a.fireKey[p]) ? keyFire : 0;
    keys |= held(table, a.upKey[p]) ? keyUp : 0;
    // Player 1 has two down keys; either one gives the same bit.
    keys |= held(table, a.downKey[p]) || (p == 1 && held(table, keyboard::blueAlternateDownKey))
                ? keyDown
                : 0;
    keys |= held(table, a.rightKey[p]) ? keyRight : 0;
    keys |= held(table, a.leftKey[p]) ? keyLeft : 0;
    return keys;
}

void setSet(keyboard::KeyDownTable& table, int p, uint8_t keys) {
    const keyboard::KeyAssignment& a = keyboard::keyAssignment;
    table[a.fireKey[p]] = (keys & keyFire) != 0;
    table[a.upKey[p]] = (keys & keyUp) != 0;
    table[a.downKey[p]] = (keys & keyDown) != 0;
    table[a.rightKey[p]] = (keys & keyRight) != 0;
    table[a.leftKey[p]] = (keys & keyLeft) != 0;
    if (p == 1) {
        // The down state is carried by downKey alone; a 1 left here would still read as down after
        // the key is released.
        table[keyboard::blueAlternateDownKey] = 0;
    }
}

}  // namespace

KeyLink::KeyLink(int ownPlayer) : ownPlayer_(ownPlayer) {}

KeyLink::~KeyLink() {
    if (attached == this) {
        pc::Pc& pc = pc::pc();
        // The vector is handed back only while it still points at this wrapper, so a handler
        // installed since then stays in place.
        if (pc.getInterruptVector(keyboardVector) == &KeyLink::interrupt) {
            pc.setInterruptVector(keyboardVector, &keyboard::keyboardInterrupt);
        }
        attached = nullptr;
    }
}

void KeyLink::attach() {
    pc::Pc& pc = pc::pc();
    // Wraps only the game's own handler, the one that interrupt() calls.
    if (pc.getInterruptVector(keyboardVector) == &keyboard::keyboardInterrupt) {
        pc.setInterruptVector(keyboardVector, &KeyLink::interrupt);
    }
    attached = this;
    physical_.fill(0);
    present(0, 0);
}

bool KeyLink::matchBegun() const {
    // attach() replaces this vector, so finding the game's handler here again means it was
    // installed afterwards.
    return pc::pc().getInterruptVector(keyboardVector) == &keyboard::keyboardInterrupt;
}

// The game's handler runs on this machine's own table, then the frame's table comes back.
void KeyLink::interrupt() {
    KeyLink* link = attached;
    if (link == nullptr) {
        keyboard::keyboardInterrupt();
        return;
    }
    link->swapPlayerEntries();
    keyboard::keyboardInterrupt();
    link->swapPlayerEntries();
}

// Swapping twice restores both tables, so the calls must come in pairs around the handler. A
// player key missing from playerEntries would be written straight into the frame's table.
void KeyLink::swapPlayerEntries() {
    for (uint16_t scan : playerEntries) {
        std::swap(physical_[scan], keyboard::keyDown[scan]);
    }
}

uint8_t KeyLink::localKeys() const {
    uint8_t keys = keysOfSet(physical_, 1) | keysOfSet(physical_, 2);
    if (held(physical_, keyboard::escKey)) {
        keys |= keyEsc;
    }
    return keys;
}

void KeyLink::present(uint8_t ownKeys, uint8_t otherKeys) {
    // Players are 1 and 2, so 3 minus one gives the other.
    const int other = 3 - ownPlayer_;
    setSet(keyboard::keyDown, ownPlayer_, ownKeys);
    setSet(keyboard::keyDown, other, otherKeys);
    keyboard::keyDown[keyboard::escKey] = ((ownKeys | otherKeys) & keyEsc) != 0;
}

// There is room for one saved pair: a second call before showLocalOnlyKeys would save the zeros
// and lose the real state.
void KeyLink::hideLocalOnlyKeys() {
    hiddenSoundOn_ = keyboard::keyDown[keyboard::soundOnKey];
    hiddenSoundOff_ = keyboard::keyDown[keyboard::soundOffKey];
    keyboard::keyDown[keyboard::soundOnKey] = 0;
    keyboard::keyDown[keyboard::soundOffKey] = 0;
}

void KeyLink::showLocalOnlyKeys() {
    keyboard::keyDown[keyboard::soundOnKey] = hiddenSoundOn_;
    keyboard::keyDown[keyboard::soundOffKey] = hiddenSoundOff_;
}

}  // namespace net
