// What the two games say to each other, as plain records, and their bytes on the wire. Pure:
// no sockets, no game state, so that it can be tested and fuzzed on its own.
//
// Every message is one ENet packet: a type byte, then fixed little-endian fields. decode checks
// every length and every field's range; anything else is refused, never half read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace net {

// Bumped whenever the messages or the game's rules change: two games of different versions
// would fall out of step, so they refuse to play together.
inline constexpr uint16_t protocolVersion = 2;
// The first word of the connection request, so that other programs' packets are not mistaken
// for a game's.
inline constexpr uint32_t connectMagic = 0x5A4B5644;  // "ZKVD"

inline constexpr size_t joinCodeLength = 8;
using JoinCode = std::array<char, joinCodeLength>;

// The player's keys of one frame: bits of PlayerKey. Either key set of a keyboard, or a pad,
// sets the same bits.
enum PlayerKey : uint8_t {
    keyFire = 1,
    keyUp = 2,
    keyDown = 4,
    keyRight = 8,
    keyLeft = 16,
    keyEsc = 32,  // ends the match for both
};
inline constexpr uint8_t playerKeyMask = 63;

// The most frames one Inputs message carries: far more than a side may run ahead.
inline constexpr size_t maxInputsPerMessage = 64;
inline constexpr size_t maxHashesPerMessage = 16;
// Frames within a round are numbered from 1; 0 means none yet. 32 bits: a round of hide and seek
// may last longer than 16 bits of frames (an hour), and these never come near the end of 32.
using FrameNumber = uint32_t;

// Joiner to host, first thing after connecting.
struct Hello {
    uint16_t version = protocolVersion;
    JoinCode code{};
};

// Host to joiner: what both need to build the same game.
struct Welcome {
    uint64_t seed = 0;
};

enum class RefuseReason : uint8_t { wrongCode = 1, otherVersion = 2, gameFull = 3 };
struct Refuse {
    RefuseReason reason = RefuseReason::wrongCode;
    uint16_t version = protocolVersion;  // the refusing side's
};

// In the menu: this side wants to start and has this World ready.
struct Ready {
    uint64_t worldHash = 0;
    uint64_t randomDraws = 0;
};
// This side stopped waiting for the other to start.
struct Cancel {};

// The sender's keys for frames first .. first + keys.size() - 1 of `round`, and the latest frame
// of that round it has of the receiver's keys, all before it.
struct Inputs {
    uint16_t round = 0;
    FrameNumber ack = 0;
    FrameNumber first = 1;
    std::vector<uint8_t> keys;  // 1 .. maxInputsPerMessage
};

struct FrameHashEntry {
    FrameNumber frame = 0;
    uint64_t hash = 0;
};
// Hashes of frames the sender has confirmed (both players' keys known).
struct Hashes {
    uint16_t round = 0;
    std::vector<FrameHashEntry> entries;  // 1 .. maxHashesPerMessage
};

// The sender found that the two games differ from this frame on.
struct Desync {
    uint16_t round = 0;
    FrameNumber frame = 0;
};

struct Pause {
    bool paused = false;
};

using Message = std::variant<Hello, Welcome, Refuse, Ready, Cancel, Inputs, Hashes, Desync, Pause>;

// The largest encoded message; anything longer is refused unread.
inline constexpr size_t maxMessageBytes = 256;

std::vector<uint8_t> encode(const Message& message);
// nullopt for anything that is not exactly one well-formed message.
std::optional<Message> decode(std::span<const uint8_t> bytes);

// Join codes: letters and digits that cannot be mistaken for one another.
inline constexpr std::string_view joinCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
bool validJoinCode(const JoinCode& code);

}  // namespace net
