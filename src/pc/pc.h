// The emulated PC: exactly the hardware and BIOS pieces the game touches.
//
// The game code talks to it as it would to the real machine: it writes video memory at B800h
// directly, programs the CRT controller through ports, reads the BIOS data area and the keyboard
// controller's ports, and replaces interrupt vector 9. A Backend (SDL window or headless) attaches
// to it, feeds it key bytes and time, and shows what it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/input_source.h"
#include "pc/keyboard_controller.h"
#include "pc/video_card.h"

namespace pc {

class Pc;

// Why the game is calling into the platform; the headless clock advances by it.
enum class PumpReason : uint8_t {
    keyPoll,   // a key poll or key-pressed test
    tickRead,  // a read of the BIOS tick count
    other,
};

// A front end attached to the emulated PC.
class Backend {
  public:
    virtual ~Backend() = default;
    // Monotonic time in microseconds (a virtual clock on the headless backend).
    virtual uint64_t now() = 0;
    // Deliver pending input to the PC's keyboard controller and show the screen if it changed.
    virtual void pump(Pc& pc, PumpReason reason) = 0;
    // Sleep until `deadline` (microseconds of now()), pumping meanwhile. When `wakeOnInput` is
    // set, returns as soon as a key byte has reached the PC.
    virtual void waitUntil(Pc& pc, uint64_t deadline, bool wakeOnInput) = 0;
    // Block until input reaches the PC (the headless backend jumps to its next scripted event).
    virtual void waitForInput(Pc& pc) = 0;
    // The PC speaker: a square wave at `hz`, or silence for 0. Stamped with now().
    virtual void speaker(uint16_t hz) = 0;

    // Installed by the program for the backend's lifetime; asked at every delivery of input.
    void addInputSource(InputSource& source) { sources_.push_back(&source); }

  protected:
    // What the sources give goes to the keyboard controller (not yet to vector 9); true when
    // there was any.
    bool pollInputSources(Pc& pc);

  private:
    std::vector<InputSource*> sources_;
    std::vector<uint8_t> sourceBytes_;
};

// Thrown by a backend to end the program at once: the window was closed (a normal quit) or the
// process was asked to terminate (an unexpected stop). main() catches it and runs the exit report.
struct ProgramStop {
    enum class Cause : uint8_t { windowClosed, terminated, scriptEnded } cause;
};

using InterruptHandler = void (*)();
using AdapterCode = int16_t;

// Adapter codes of detectAdapter.
inline constexpr AdapterCode adapterNone = -2;
inline constexpr AdapterCode adapterCga = 1;
inline constexpr AdapterCode adapterMcga = 2;
inline constexpr AdapterCode adapterEga = 3;
inline constexpr AdapterCode adapterEga64 = 4;
inline constexpr AdapterCode adapterAtt400 = 8;
inline constexpr AdapterCode adapterVga = 9;

// BIOS data area offsets (segment 0040h).
inline constexpr uint16_t biosShiftFlags = 0x17;
inline constexpr uint16_t biosTickCount = 0x6C;

// Timer: 1193182 Hz input clock divided by 65536.
inline constexpr double ticksPerSecond = 1193182.0 / 65536.0;

struct PcConfig {
    AdapterCode adapter = adapterVga;
    // Memory the program can still allocate at start, in bytes (DOS's largest free block).
    uint32_t freeMemory = 589'824;
};

class Pc {
  public:
    Pc(Backend& backend, PcConfig config = {});
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Backend& backend() { return backend_; }

    // --- Video: segment B800h, CRT controller, mode control, DAC, video BIOS (int 10h).
    VideoCard& video() { return video_; }
    uint8_t* videoMemory() { return video_.memory.data(); }
    AdapterCode detectAdapter() const { return config_.adapter; }

    // --- Port I/O (3D4h/3D5h/3D8h to the video card; 60h/61h/20h to the keyboard).
    void out(uint16_t port, uint8_t value);
    uint8_t in(uint16_t port);

    // --- Interrupt vectors (DOS get/set vector). Only vector 9 is wired to hardware.
    InterruptHandler getInterruptVector(uint8_t number) const;
    void setInterruptVector(uint8_t number, InterruptHandler handler);
    // Runs vector 9 for every byte waiting in the keyboard controller. Called by backends.
    void deliverKeyboardInterrupts();
    KeyboardController& keyboardController() { return keyboard_; }

    // --- BIOS data area at 0040:0000.
    uint8_t& biosByte(uint16_t offset) { return biosData_[offset]; }
    uint8_t& shiftFlags() { return biosData_[biosShiftFlags]; }
    // The word at 0040:006C. Pumps the backend; a read that finds the same tick as the previous
    // read sleeps until the next tick is due, so a polling loop never spins.
    uint16_t readTickCount();

    // --- BIOS keyboard service (int 16h): fn 01h (no wait) and fn 00h (waits).
    struct BiosKey {
        uint8_t character;
        uint8_t scanCode;
    };
    bool biosKeyAvailable(BiosKey* peek = nullptr);
    BiosKey biosReadKey();
    // The BIOS's own vector-9 handler puts keys here.
    bool biosBufferPut(BiosKey key);
    void biosBufferClear() { keyHead_ = keyTail_ = 0; }

    // --- Time: a delay (pumping meanwhile) and an idle wait that ends early on a key.
    void delay(uint32_t milliseconds);
    void idle(uint32_t milliseconds);
    uint64_t microseconds() { return backend_.now(); }

    // --- Speaker.
    void speakerOn(uint16_t hz);
    void speakerOff();

    // --- Memory (DOS): largest free block, and allocation from it.
    uint32_t largestFreeBlock() const { return freeMemory_; }
    // Takes `bytes` from the free memory; false when the block is too small.
    bool allocate(uint32_t bytes);
    // The first 64 KiB of the PC's memory, read as arbitrary bytes (view static).
    const uint8_t* lowMemory() const { return lowMemory_.get(); }
    static constexpr uint32_t lowMemorySize = 65536;

    // --- Pump the backend (input and presentation) without advancing anything else.
    void pump(PumpReason reason) { backend_.pump(*this, reason); }

  private:
    uint16_t tickAt(uint64_t micros) const;

    Backend& backend_;
    PcConfig config_;
    VideoCard video_;
    KeyboardController keyboard_;
    std::array<uint8_t, 256> biosData_{};
    std::array<InterruptHandler, 256> vectors_{};
    static constexpr int keyBufferSize = 16;  // the BIOS ring holds 15 keys
    std::array<BiosKey, keyBufferSize> keyBuffer_{};
    int keyHead_ = 0;
    int keyTail_ = 0;
    uint64_t startMicros_ = 0;
    uint32_t startTicks_ = 0;
    bool haveLastTick_ = false;
    uint16_t lastTickRead_ = 0;
    uint32_t freeMemory_;
    std::unique_ptr<uint8_t[]> lowMemory_;
};

// The one PC the game runs on. Installed by main(), the headless runner or a test fixture.
Pc& pc();
void installPc(Pc* instance);

// The BIOS's keyboard interrupt handler (vector 9 at power-on): fills the key buffer with
// character/scan pairs and keeps the shift flags.
void biosKeyboardInterrupt();

// True while the BIOS's handler takes the keyboard's interrupt (the menu and every text screen),
// false while a program has put its own there (a match).
bool biosReadsKeyboard(const Pc& pc);

}  // namespace pc
