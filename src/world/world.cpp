#include "world/world.h"

#include <cassert>
#include <memory>
#include <new>

#include "pc/pc.h"
#include "runtime/program_end.h"

namespace world {

const std::array<TerrainClass, 16> terrainClassOf = {0, 3, 3, 4, 4, 4, 1, 4,
                                                     1, 3, 3, 4, 2, 4, 3, 4};

uint8_t* worldRows[worldHeight] = {};

namespace {

std::unique_ptr<uint8_t[]> storage;

bool inside(int16_t x, int16_t y) {
    const bool ok = x >= 0 && x < worldWidth && y >= 0 && y < worldHeight;
    assert(ok && "World coordinates out of range");
    return ok;
}

}  // namespace

void allocateWorld() {
    if (storage != nullptr) {
        return;  // obtained once and kept
    }
    std::unique_ptr<uint8_t[]> block;
    try {
        block.reset(new uint8_t[worldBytes]);
    } catch (const std::bad_alloc&) {
        runtime::abortProgram(runtime::abortNoMemory);
    }
    // Each row is taken from DOS's free memory, right behind the previous one. The row table is
    // filled only once every row is had, so an abort leaves no pointer into freed memory.
    for (int y = 0; y < worldHeight; y++) {
        if (pc::pc().largestFreeBlock() < worldRowBytes || !pc::pc().allocate(worldRowBytes)) {
            runtime::abortProgram(runtime::abortNoMemory);
        }
    }
    for (int y = 0; y < worldHeight; y++) {
        worldRows[y] = block.get() + y * worldRowBytes;
    }
    storage = std::move(block);
}

bool worldAllocated() {
    return storage != nullptr;
}

void worldSet(int16_t x, int16_t y, TerrainColor color) {
    if (!inside(x, y)) {
        return;
    }
    uint8_t& byte = worldRows[y][static_cast<uint16_t>(x) >> 1];
    if (x & 1) {
        byte = static_cast<uint8_t>((byte & 0x0F) | (color << 4));
    } else {
        byte = static_cast<uint8_t>((byte & 0xF0) | (color & 0x0F));
    }
}

TerrainColor worldGet(int16_t x, int16_t y) {
    if (!inside(x, y)) {
        return 7;  // rock, as every edge of the World is
    }
    const uint8_t byte = worldRows[y][static_cast<uint16_t>(x) >> 1];
    return (x & 1) ? static_cast<TerrainColor>(byte >> 4) : static_cast<TerrainColor>(byte & 0x0F);
}

void worldDig(int16_t x, int16_t y) {
    const TerrainColor color = worldGet(x, y);
    if (color == 6 || color == 8) {
        worldSet(x, y, 0);
    }
}

}  // namespace world
