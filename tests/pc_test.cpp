// The emulated PC's BIOS tick count over a run of any length.
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// A clock set by the test; waits move it to their deadline.
class SetClock : public pc::Backend {
  public:
    uint64_t now() override { return micros; }
    void pump(pc::Pc&, pc::PumpReason) override {}
    void waitUntil(pc::Pc&, uint64_t deadline, bool) override {
        micros = std::max(micros, deadline);
    }
    void waitForInput(pc::Pc&) override {}
    void speaker(uint16_t) override {}

    uint64_t micros = 0;
};

TEST(PcTickCount, StepsByOneATickEvenAfterYearsAndPastThe32BitCount) {
    // Where the count since start passes 2^32 (about 7.5 years), and far beyond.
    const double wrapSeconds = 4294967296.0 / pc::ticksPerSecond;
    for (const double seconds : {0.0, wrapSeconds - 3.0, 40.0 * 365.25 * 86400.0}) {
        SetClock clock;
        pc::Pc pc(clock);
        clock.micros = static_cast<uint64_t>(std::llround(seconds * 1e6));
        uint16_t previous = pc.readTickCount();
        for (int i = 0; i < 120; i++) {
            const uint16_t tick = pc.readTickCount();  // sleeps to the next tick
            EXPECT_EQ(static_cast<uint16_t>(tick - previous), 1) << seconds << " s, read " << i;
            EXPECT_EQ(pc.biosByte(pc::biosTickCount), static_cast<uint8_t>(tick));
            previous = tick;
        }
    }
}

}  // namespace
