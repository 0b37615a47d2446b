/*
 * Polls the BIOS keyboard without blocking: noKey if nothing waits, otherwise one key is taken and
 * returned.
 */
#include "shell/key_poll.h"

#include "platform/pc.h"

namespace shell {

KeyString pollKey() {
    platform::Pc& machine = platform::pc();
    if (!machine.biosKeyAvailable()) {
        return noKey;
    }
    const platform::Pc::BiosKey key = machine.biosReadKey();
    return KeyString{key.character, key.scanCode};
}

}  // namespace shell
