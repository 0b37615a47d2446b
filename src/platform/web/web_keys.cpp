#include "platform/web/web_keys.h"

#include <optional>

namespace platform::web {

std::vector<uint8_t> WebKeys::handle(int usage, bool pressed) {
    const std::optional<PcKey> key = pcKeyForHidUsage(usage);
    if (!key) {
        return {};
    }
    if (pressed) {
        down_[usage] = true;
        return makeBytes(*key);
    }
    if (!down_[usage]) {
        return {};
    }
    down_[usage] = false;
    return breakBytes(*key);
}

std::vector<uint8_t> WebKeys::allUp() {
    down_.fill(false);
    return {allKeysUp};
}

}  // namespace platform::web
