/*
 * Translates HID usages to make and break bytes, keeping a flag per usage that decides which
 * releases still count.
 */
#include "platform/web/web_keys.h"

#include <optional>

namespace platform::web {

std::vector<uint8_t> WebKeys::handle(int usage, bool pressed) {
    const std::optional<pc::PcKey> key = pcKeyForHidUsage(usage);
    if (!key) {
        return {};
    }
    if (pressed) {
        down_[usage] = true;
        return pc::makeBytes(*key);
    }
    if (!down_[usage]) {
        return {};
    }
    down_[usage] = false;
    return pc::breakBytes(*key);
}

std::vector<uint8_t> WebKeys::allUp() {
    // With the flags cleared, a late release of a key held until now yields nothing.
    down_.fill(false);
    return {pc::allKeysUp};
}

}  // namespace platform::web
