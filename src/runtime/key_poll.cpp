/*
 * Checks for a waiting key before reading, so biosReadKey runs only when there is one to take.
 */
#include "runtime/key_poll.h"

#include "pc/pc.h"

namespace runtime {

KeyString pollKey() {
    pc::Pc& machine = pc::pc();
    if (!machine.biosKeyAvailable()) {
        return noKey;
    }
    const pc::Pc::BiosKey key = machine.biosReadKey();
    return KeyString{key.character, key.scanCode};
}

}  // namespace runtime
