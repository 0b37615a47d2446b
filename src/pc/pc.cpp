#include "pc/pc.h"

#include <cassert>
#include <cmath>
#include <ctime>

namespace pc {

namespace {

Pc* installed = nullptr;

// View static reads "the first 64 KiB of memory": interrupt vectors, BIOS data and DOS. Any fixed
// varied bytes give the same kind of picture; these come from a fixed sequence, not from the
// game's random generator, so they are the same in every run.
std::unique_ptr<uint8_t[]> makeLowMemory() {
    auto bytes = std::make_unique<uint8_t[]>(Pc::lowMemorySize);
    uint32_t state = 0x2F6B1D3Au;
    for (uint32_t i = 0; i < Pc::lowMemorySize; i++) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Mostly small values and zeros, as real low memory holds, with a little noise.
        const uint8_t value = static_cast<uint8_t>(state >> 24);
        bytes[i] = (i < 1024) ? static_cast<uint8_t>(value & 0xF0 ? value : 0) : value;
    }
    return bytes;
}

uint32_t ticksSinceMidnight() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return static_cast<uint32_t>(seconds * ticksPerSecond);
}

}  // namespace

bool Backend::pollInputSources(Pc& pc) {
    sourceBytes_.clear();
    for (InputSource* source : sources_) {
        source->poll(pc, sourceBytes_);
    }
    for (uint8_t byte : sourceBytes_) {
        pc.keyboardController().receive(byte);
    }
    return !sourceBytes_.empty();
}

Pc& pc() {
    assert(installed != nullptr);
    return *installed;
}

void installPc(Pc* instance) {
    installed = instance;
}

Pc::Pc(Backend& backend, PcConfig config)
    : backend_(backend),
      config_(config),
      video_(config.adapter),
      freeMemory_(config.freeMemory),
      lowMemory_(makeLowMemory()) {
    vectors_[9] = &biosKeyboardInterrupt;
    startMicros_ = backend_.now();
    startTicks_ = ticksSinceMidnight();
    const uint32_t ticks = startTicks_;
    for (int i = 0; i < 4; i++) {
        biosData_[biosTickCount + i] = static_cast<uint8_t>(ticks >> (8 * i));
    }
}

void Pc::out(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3D4:
            video_.writeCrtcIndex(value);
            break;
        case 0x3D5:
            video_.writeCrtcData(value);
            break;
        case 0x3D8:
            video_.writeModeControl(value);
            break;
        case 0x61:
            keyboard_.writeControl(value);
            break;
        case 0x20:
            if (value == 0x20) {
                keyboard_.endOfInterrupt();
            }
            break;
        default:
            break;
    }
}

uint8_t Pc::in(uint16_t port) {
    switch (port) {
        case 0x60:
            return keyboard_.readData();
        case 0x61:
            return keyboard_.readControl();
        default:
            return 0xFF;
    }
}

InterruptHandler Pc::getInterruptVector(uint8_t number) const {
    return vectors_[number];
}

void Pc::setInterruptVector(uint8_t number, InterruptHandler handler) {
    vectors_[number] = handler;
}

void Pc::deliverKeyboardInterrupts() {
    while (keyboard_.presentNext()) {
        if (vectors_[9] != nullptr) {
            vectors_[9]();
        }
        keyboard_.finishInterrupt();
    }
}

uint16_t Pc::tickAt(uint64_t micros) const {
    const double elapsed = static_cast<double>(micros - startMicros_) / 1e6;
    // Counted in 64 bits, so years of running stay in range, and wrapped as the 32-bit count
    // does: the low word the game reads is the same as ever.
    const auto ticks = static_cast<uint64_t>(elapsed * ticksPerSecond);
    return static_cast<uint16_t>(startTicks_ + static_cast<uint32_t>(ticks & 0xFFFF'FFFFu));
}

uint16_t Pc::readTickCount() {
    backend_.pump(*this, PumpReason::tickRead);
    uint16_t tick = tickAt(backend_.now());
    if (haveLastTick_ && tick == lastTickRead_) {
        // Sleep to the moment the timer interrupt would next fire.
        const double elapsed = static_cast<double>(backend_.now() - startMicros_) / 1e6;
        const double nextTick = std::floor(elapsed * ticksPerSecond) + 1.0;
        uint64_t due =
            startMicros_ + static_cast<uint64_t>(std::ceil(nextTick / ticksPerSecond * 1e6));
        while (tickAt(due) == tick) {
            due++;  // after decades of run time the doubles round short of the next tick
        }
        backend_.waitUntil(*this, due, false);
        tick = tickAt(backend_.now());
    }
    haveLastTick_ = true;
    lastTickRead_ = tick;
    biosData_[biosTickCount] = static_cast<uint8_t>(tick);
    biosData_[biosTickCount + 1] = static_cast<uint8_t>(tick >> 8);
    return tick;
}

bool Pc::biosBufferPut(BiosKey key) {
    const int next = (keyTail_ + 1) % keyBufferSize;
    if (next == keyHead_) {
        return false;  // full: the BIOS drops the key
    }
    keyBuffer_[keyTail_] = key;
    keyTail_ = next;
    return true;
}

bool Pc::biosKeyAvailable(BiosKey* peek) {
    backend_.pump(*this, PumpReason::keyPoll);
    if (keyHead_ == keyTail_) {
        return false;
    }
    if (peek != nullptr) {
        *peek = keyBuffer_[keyHead_];
    }
    return true;
}

Pc::BiosKey Pc::biosReadKey() {
    backend_.pump(*this, PumpReason::keyPoll);
    while (keyHead_ == keyTail_) {
        backend_.waitForInput(*this);
    }
    const BiosKey key = keyBuffer_[keyHead_];
    keyHead_ = (keyHead_ + 1) % keyBufferSize;
    return key;
}

void Pc::delay(uint32_t milliseconds) {
    backend_.waitUntil(*this, backend_.now() + uint64_t{milliseconds} * 1000, false);
}

void Pc::idle(uint32_t milliseconds) {
    backend_.waitUntil(*this, backend_.now() + uint64_t{milliseconds} * 1000, true);
}

void Pc::speakerOn(uint16_t hz) {
    backend_.speaker(hz);
}

void Pc::speakerOff() {
    backend_.speaker(0);
}

bool Pc::allocate(uint32_t bytes) {
    if (bytes > freeMemory_) {
        return false;
    }
    freeMemory_ -= bytes;
    return true;
}

}  // namespace pc
