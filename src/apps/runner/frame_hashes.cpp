/*
 * Writes and reads back two text records of a run: one hash per frame, and the folded hashes of
 * the state's parts. Frames reach the recorder through the match loop's observer or by direct
 * calls, and both ways end in recordFields, which combines the part hashes for the first record
 * and writes only changes to the second. The readers are strict and stop at the first line that
 * does not fit. readFieldHashes undoes the change-only form, so each frame it returns carries a
 * value for every field.
 */
#include "apps/runner/frame_hashes.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "play/match.h"
#include "play/state_hash.h"

namespace runner {

namespace {

template <typename Number>
bool parseNumber(std::string_view text, Number& value, int base = 10) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value, base);
    // Succeeds only if the whole text is a number that fits the type, so "12x" and an empty text
    // fail.
    return !text.empty() && ec == std::errc{} && at == end;
}

// A carriage return counts as a blank, so lines ending in CR LF read the same. The views point
// into the line and die when it is overwritten.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    while (!line.empty()) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) {
            break;
        }
        line.remove_prefix(start);
        const size_t end = line.find_first_of(" \t\r");
        result.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return result;
}

}  // namespace

uint16_t foldFieldHash(uint64_t hash) {
    // XORs the four 16-bit quarters, so each bit of the hash affects the result:
    // 0x0001000200030004 folds to 1^2^3^4 = 0x0004.
    return static_cast<uint16_t>(hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48));
}

// `observing_` remembers whether this recorder installed itself, so that the destructor removes
// the observer only in that case. The header line is written at once, and the indexes in later
// lines count along its names.
FrameHashRecorder::FrameHashRecorder(std::ostream* hashes, std::ostream* fields, bool observe)
    : observing_(observe && (hashes != nullptr || fields != nullptr)),
      hashes_(hashes),
      fields_(fields) {
    if (fields_ != nullptr) {
        *fields_ << "fields";
        for (std::string_view name : play::stateFieldNames()) {
            *fields_ << ' ' << name;
        }
        *fields_ << '\n';
    }
    if (observing_) {
        play::setFrameObserver(&FrameHashRecorder::observe, this);
    }
}

FrameHashRecorder::~FrameHashRecorder() {
    if (observing_) {
        // The observer holds a pointer to this object, so it must be gone before the object is.
        play::setFrameObserver(nullptr);
    }
}

void FrameHashRecorder::observe(const rounds::RoundState& state, int round, int frame,
                                void* context) {
    static_cast<FrameHashRecorder*>(context)->record(state, round, frame);
}

void FrameHashRecorder::record(const rounds::RoundState& state, int round, int frame) {
    recordFields(play::stateFieldHashes(state), round, frame);
}

void FrameHashRecorder::recordFields(const std::vector<play::FieldHash>& fields, int round,
                                     int frame) {
    if (hashes_ != nullptr) {
        *hashes_ << play::frameHashLine(round, frame, play::combineFieldHashes(fields)) << '\n';
    }
    if (fields_ != nullptr) {
        *fields_ << round << ' ' << frame;
        // An empty `last_` marks the first frame, where each field is written whatever its value.
        // Later a field appears only when its fold changes: if field 3 alone becomes 0x0100 in
        // round 7, frame 12, the line is "7 12 3:0100".
        const bool first = last_.empty();
        last_.resize(fields.size());
        for (size_t i = 0; i < fields.size(); i++) {
            const uint16_t folded = foldFieldHash(fields[i].hash);
            if (first || folded != last_[i]) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "%04x", folded);
                *fields_ << ' ' << i << ':' << hex;
                last_[i] = folded;
            }
        }
        *fields_ << '\n';
    }
}

std::optional<std::vector<FrameHash>> readFrameHashes(std::istream& in, int* badLine) {
    std::vector<FrameHash> result;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        const std::vector<std::string_view> w = words(line);
        FrameHash entry{};
        // The hash must have exactly 16 digits, so a line cut short is refused rather than read as
        // a smaller number. A blank line is refused too.
        if (w.size() != 3 || !parseNumber(w[0], entry.round) || !parseNumber(w[1], entry.frame) ||
            w[2].size() != 16 || !parseNumber(w[2], entry.hash, 16)) {
            if (badLine != nullptr) {
                *badLine = number;
            }
            return std::nullopt;
        }
        result.push_back(entry);
    }
    return result;
}

std::optional<FieldHashFile> readFieldHashes(std::istream& in, int* badLine) {
    FieldHashFile file;
    std::string line;
    int number = 0;
    const auto bad = [&]() -> std::optional<FieldHashFile> {
        if (badLine != nullptr) {
            *badLine = number;
        }
        return std::nullopt;
    };
    // Carries the latest value of each field from line to line; a frame line overwrites just the
    // fields it lists, and the frame then stores a full copy.
    std::vector<uint16_t> current;
    while (std::getline(in, line)) {
        number++;
        const std::vector<std::string_view> w = words(line);
        if (number == 1) {
            if (w.empty() || w[0] != "fields") {
                return bad();
            }
            file.names.assign(w.begin() + 1, w.end());
            current.assign(file.names.size(), 0);
            continue;
        }
        FrameFields entry{};
        if (w.size() < 2 || !parseNumber(w[0], entry.round) || !parseNumber(w[1], entry.frame)) {
            return bad();
        }
        for (size_t i = 2; i < w.size(); i++) {
            const size_t colon = w[i].find(':');
            size_t index = 0;
            uint16_t value = 0;
            // The index comes from the text, so it is checked against the number of names before
            // it is used to write.
            if (colon == std::string_view::npos || !parseNumber(w[i].substr(0, colon), index) ||
                index >= current.size() || !parseNumber(w[i].substr(colon + 1), value, 16)) {
                return bad();
            }
            current[index] = value;
        }
        entry.fields = current;
        file.frames.push_back(std::move(entry));
    }
    if (number == 0) {
        return bad();
    }
    return file;
}

}  // namespace runner
