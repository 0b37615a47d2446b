// The speaker straight to a PulseAudio server (or PipeWire's PulseAudio layer), bypassing SDL:
// a long buffer that wakes the server seldom, in the sink's own sample format, with tone changes
// rewritten into it just ahead of the play position so that they sound soon all the same.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::sdl {

class PulseOutput {
  public:
    // Null when no server answers (nothing is written then; SDL's own drivers come next).
    static std::unique_ptr<PulseOutput> connect();
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // A tone change meant to sound at `at` (monotonic microseconds); 0 Hz is silence.
    void speaker(uint64_t at, uint16_t hz);
    void setVolume(float gain);
    // Ends the stream once the speaker has long been off: a stream keeps the server busy.
    void idle(uint64_t now);

    struct Impl;

  private:
    explicit PulseOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
