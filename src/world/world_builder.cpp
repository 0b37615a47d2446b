// Least body until the real builder lands: a World of dirt framed by rock.
#include "world/world_builder.h"

#include <cstring>

#include "world/world.h"

namespace world {

BuilderState builder;

void continueWorldBuild() {
    if (builder.worldStage == stageReady) {
        return;
    }
    for (int y = 0; y < worldHeight; y++) {
        const bool border = y < 40 || y >= 472;
        std::memset(worldRows[y], border ? 0x77 : 0x68, worldRowBytes);
        if (!border) {
            std::memset(worldRows[y], 0x77, 48);
            std::memset(worldRows[y] + worldRowBytes - 48, 0x77, 48);
        }
    }
    builder.worldStage = stageReady;
}

void placeRockBlob(int16_t, int16_t, int16_t) {}

}  // namespace world
