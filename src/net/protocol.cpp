/*
 * Turns each Message into its bytes and back. Going out, encode lets std::visit pick the Encoder
 * overload for the held record, which appends to a Writer whose buffer is then handed over. Coming
 * in, decode checks the size and the type byte, then decodeBody pulls the fields through a Reader
 * and checks their ranges, and the result counts only if the Reader ended exactly at the last
 * byte. Both directions spell out the field order by hand, so a change to one needs the same
 * change in the other. Nothing is kept between calls.
 */
#include "net/protocol.h"

#include <algorithm>

namespace net {

namespace {

// These values are the bytes on the wire, so reordering them changes the protocol. decode takes
// hello and pause as the ends of the valid range: a type added after pause is refused until that
// bound moves.
enum class Type : uint8_t {
    hello = 1,
    welcome,
    refuse,
    ready,
    cancel,
    inputs,
    hashes,
    desync,
    pause,
};

// Splits numbers by shifting, so the bytes are little-endian whatever the machine: u16(0x1234)
// appends 0x34, then 0x12.
class Writer {
  public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; i++) {
            u8(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads fields in order; once a read runs past the end, every later read fails too.
class Reader {
  public:
    // Keeps a view, not a copy: the bytes must outlive the Reader.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool u8(uint8_t& v) {
        if (pos_ >= bytes_.size()) {
            ok_ = false;
            return false;
        }
        v = bytes_[pos_++];
        return true;
    }
    bool u16(uint16_t& v) {
        uint8_t lo = 0, hi = 0;
        if (!u8(lo) || !u8(hi)) {
            return false;
        }
        v = static_cast<uint16_t>(lo | hi << 8);
        return true;
    }
    bool u32(uint32_t& v) {
        uint16_t lo = 0, hi = 0;
        if (!u16(lo) || !u16(hi)) {
            return false;
        }
        // Widened before the shift, since a uint16_t would be promoted to int and its top bit
        // would land in the sign.
        v = lo | uint32_t{hi} << 16;
        return true;
    }
    bool u64(uint64_t& v) {
        v = 0;
        for (int i = 0; i < 8; i++) {
            uint8_t b = 0;
            if (!u8(b)) {
                return false;
            }
            // The last byte moves up by 56 bits, more than an int holds, hence the 64-bit operand.
            // A read that fails midway leaves the bytes so far in v, so callers must drop it.
            v |= uint64_t{b} << (8 * i);
        }
        return true;
    }
    // True when every read succeeded and nothing is left over.
    bool finished() const { return ok_ && pos_ == bytes_.size(); }

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// The visitor needs an overload for every alternative of Message; without one, encode does not
// compile.
struct Encoder {
    Writer& w;
    void operator()(const Hello& m) const {
        w.u8(static_cast<uint8_t>(Type::hello));
        w.u16(m.version);
        for (char c : m.code) {
            w.u8(static_cast<uint8_t>(c));
        }
    }
    void operator()(const Welcome& m) const {
        w.u8(static_cast<uint8_t>(Type::welcome));
        w.u64(m.seed);
    }
    void operator()(const Refuse& m) const {
        w.u8(static_cast<uint8_t>(Type::refuse));
        w.u8(static_cast<uint8_t>(m.reason));
        w.u16(m.version);
    }
    void operator()(const Ready& m) const {
        w.u8(static_cast<uint8_t>(Type::ready));
        w.u64(m.worldHash);
        w.u64(m.randomDraws);
    }
    void operator()(const Cancel&) const { w.u8(static_cast<uint8_t>(Type::cancel)); }
    void operator()(const Inputs& m) const {
        w.u8(static_cast<uint8_t>(Type::inputs));
        w.u16(m.round);
        w.u32(m.ack);
        w.u32(m.first);
        // The count travels in one byte and is not checked here: the caller must keep to 1 ..
        // maxInputsPerMessage, or decode refuses the message.
        w.u8(static_cast<uint8_t>(m.keys.size()));
        for (uint8_t k : m.keys) {
            w.u8(k);
        }
    }
    void operator()(const Hashes& m) const {
        w.u8(static_cast<uint8_t>(Type::hashes));
        w.u16(m.round);
        // With 16 entries the message takes 4 + 16 * 12 = 196 bytes, within maxMessageBytes.
        // Raising maxHashesPerMessage past 21 would break that.
        w.u8(static_cast<uint8_t>(m.entries.size()));
        for (const FrameHashEntry& e : m.entries) {
            w.u32(e.frame);
            w.u64(e.hash);
        }
    }
    void operator()(const Desync& m) const {
        w.u8(static_cast<uint8_t>(Type::desync));
        w.u16(m.round);
        w.u32(m.frame);
    }
    void operator()(const Pause& m) const {
        w.u8(static_cast<uint8_t>(Type::pause));
        w.u8(m.paused ? 1 : 0);
    }
};

// The count is checked before anything uses it: zero would make count - 1 wrap. With 64 keys,
// first may be at most UINT32_MAX - 63, so that the last frame number still fits in 32 bits.
std::optional<Message> decodeInputs(Reader& r) {
    Inputs m;
    uint8_t count = 0;
    if (!r.u16(m.round) || !r.u32(m.ack) || !r.u32(m.first) || !r.u8(count)) {
        return std::nullopt;
    }
    // Frames from 1; the last one must still be a frame number.
    if (count == 0 || count > maxInputsPerMessage || m.first == 0 ||
        m.first > UINT32_MAX - (count - 1u)) {
        return std::nullopt;
    }
    m.keys.resize(count);
    for (uint8_t& k : m.keys) {
        // A bit outside playerKeyMask refuses the whole message: 63 passes, 64 does not.
        if (!r.u8(k) || (k & ~playerKeyMask) != 0) {
            return std::nullopt;
        }
    }
    return m;
}

std::optional<Message> decodeHashes(Reader& r) {
    Hashes m;
    uint8_t count = 0;
    if (!r.u16(m.round) || !r.u8(count) || count == 0 || count > maxHashesPerMessage) {
        return std::nullopt;
    }
    // At most maxHashesPerMessage entries by now, so the sender's count cannot force a large
    // allocation.
    m.entries.resize(count);
    for (FrameHashEntry& e : m.entries) {
        if (!r.u32(e.frame) || !r.u64(e.hash) || e.frame == 0) {
            return std::nullopt;
        }
    }
    return m;
}

// Expects the type byte to be consumed already. Bytes left over are not noticed here; decode
// checks for them afterwards.
std::optional<Message> decodeBody(Type type, Reader& r) {
    switch (type) {
        case Type::hello: {
            Hello m;
            if (!r.u16(m.version)) {
                return std::nullopt;
            }
            for (char& c : m.code) {
                uint8_t b = 0;
                if (!r.u8(b)) {
                    return std::nullopt;
                }
                c = static_cast<char>(b);
            }
            // The version is not compared here, so a Hello with another version still decodes and
            // the receiver has to compare it.
            if (!validJoinCode(m.code)) {
                return std::nullopt;
            }
            return m;
        }
        case Type::welcome: {
            Welcome m;
            return r.u64(m.seed) ? std::optional<Message>(m) : std::nullopt;
        }
        case Type::refuse: {
            Refuse m;
            uint8_t reason = 0;
            // Checked as a number before the cast, so that only named RefuseReason values come
            // out. A new reason needs the upper bound raised.
            if (!r.u8(reason) || !r.u16(m.version) || reason < 1 || reason > 3) {
                return std::nullopt;
            }
            m.reason = static_cast<RefuseReason>(reason);
            return m;
        }
        case Type::ready: {
            Ready m;
            if (!r.u64(m.worldHash) || !r.u64(m.randomDraws)) {
                return std::nullopt;
            }
            return m;
        }
        case Type::cancel:
            return Cancel{};
        case Type::inputs:
            return decodeInputs(r);
        case Type::hashes:
            return decodeHashes(r);
        case Type::desync: {
            Desync m;
            if (!r.u16(m.round) || !r.u32(m.frame) || m.frame == 0) {
                return std::nullopt;
            }
            return m;
        }
        case Type::pause: {
            uint8_t paused = 0;
            // Only 0 and 1 pass, the two values Encoder writes.
            if (!r.u8(paused) || paused > 1) {
                return std::nullopt;
            }
            return Pause{paused == 1};
        }
    }
    return std::nullopt;
}

}  // namespace

// A default JoinCode is all '\0' and fails, as do lower-case letters and the left-out I, O, 0 and
// 1.
bool validJoinCode(const JoinCode& code) {
    return std::all_of(code.begin(), code.end(), [](char c) {
        return c != '\0' && joinCodeAlphabet.find(c) != std::string_view::npos;
    });
}

// Checks no ranges: a Hello with its default code encodes, yet decode refuses the result.
std::vector<uint8_t> encode(const Message& message) {
    Writer w;
    std::visit(Encoder{w}, message);
    return w.take();
}

std::optional<Message> decode(std::span<const uint8_t> bytes) {
    // The empty case must go first, because the type byte is read right after.
    if (bytes.empty() || bytes.size() > maxMessageBytes) {
        return std::nullopt;
    }
    const uint8_t type = bytes[0];
    if (type < static_cast<uint8_t>(Type::hello) || type > static_cast<uint8_t>(Type::pause)) {
        return std::nullopt;
    }
    Reader r(bytes.subspan(1));
    std::optional<Message> message = decodeBody(static_cast<Type>(type), r);
    // Catches trailing bytes: a Cancel is one byte long, so one followed by anything else is
    // refused.
    if (!message || !r.finished()) {
        return std::nullopt;
    }
    return message;
}

}  // namespace net
