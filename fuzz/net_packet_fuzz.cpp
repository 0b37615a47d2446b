// The decoder of the other game's packets: whatever arrives, it either refuses it or reads one
// message that encodes back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<net::Message> message = net::decode({data, size});
    if (!message) {
        return 0;
    }
    const std::vector<uint8_t> again = net::encode(*message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
        std::abort();
    }
    return 0;
}
