// What the play benchmarks run on: the headless PC installed, the World allocated, the play
// tables built and the random numbers seeded; the low-resolution screen left at the end.
#pragma once

#include <cstring>

#include "pc/pc.h"
#include "pc/random.h"
#include "platform/headless/headless_backend.h"
#include "rounds/tank_images.h"
#include "screen/low_res.h"
#include "world/world.h"

struct PlayMachine {
    PlayMachine() : pc(backend) {
        pc::installPc(&pc);
        world::allocateWorld();
        rounds::buildPlayTables();
        pc::seedRandom(1);
    }
    ~PlayMachine() {
        screen::leaveLowRes();
        pc::installPc(nullptr);
    }
    PlayMachine(const PlayMachine&) = delete;
    PlayMachine& operator=(const PlayMachine&) = delete;

    platform::headless::HeadlessBackend backend;
    pc::Pc pc;
};

// The World all dirt, in rock `rockRows` rows thick above and below.
inline void fillWithDirtInRock(int rockRows) {
    for (int y = 0; y < world::worldHeight; y++) {
        const bool rock = y < rockRows || y >= world::worldHeight - rockRows;
        std::memset(world::worldRows[y], rock ? 0x77 : 0x66, world::worldRowBytes);
    }
}
