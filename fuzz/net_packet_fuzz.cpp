// The decoders of the other game's packets, the game's messages and the link's handshake:
// whatever arrives, each either refuses it or reads one message that encodes back to the very
// same bytes; and no datagram opens under a seal it was not sealed with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/datagram_seal.h"
#include "net/link_handshake.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::DatagramOpener opener(net::LinkKey{9});
    if (opener.open({data, size}) != net::DatagramOpener::Verdict::forged) {
        std::abort();  // a forgery got through
    }
    if (const auto handshake = net::decodeHandshake({data, size})) {
        const std::vector<uint8_t> again = net::encode(*handshake);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            std::abort();
        }
    }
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
