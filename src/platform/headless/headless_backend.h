// A backend without window or sound: a virtual clock and timed input, for tests and tools.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "pc/pc.h"
#include "platform/pad_mapper.h"
#include "platform/person_keys.h"

namespace platform::headless {

class HeadlessBackend : public pc::Backend {
  public:
    // `pads`: the players' keys the script's gamepads play.
    explicit HeadlessBackend(const PadLayout& pads = {}) : pads_(pads), persons_(pads) {}

    // Virtual time passes only when the program polls or waits.
    uint64_t now() override { return clock_; }
    void pump(pc::Pc& pc, pc::PumpReason reason) override;
    void waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) override;
    void waitForInput(pc::Pc& pc) override;
    void speaker(uint16_t hz) override;

    // Runs `action` once virtual time reaches `at` (microseconds), at the program's next poll or
    // wait. Actions at the same time run in the order they were scheduled.
    void schedule(uint64_t at, std::function<void(pc::Pc&)> action);
    // Key bytes handed to the keyboard controller at `at`.
    void scheduleBytes(uint64_t at, std::vector<uint8_t> bytes);
    // What a gamepad does at `at`, through the same mapping as the SDL backend's pads.
    void schedulePad(uint64_t at, PadInput input);
    const PadMapper& pads() const { return pads_; }
    // The tanks the computer plays (bits: 1 Blue, 2 Green): the script's keys and pads steer the
    // other one in a match, as in the window.
    void setComputerSeats(int seats) { persons_.setComputerSeats(seats); }
    // Schedules events as virtual time comes to them rather than all at once: `feed` schedules
    // the next one and tells its time, or nullopt when there are no more. It is asked while
    // nothing it gave lies ahead of the clock, a chunk at a time, so the queue stays short.
    using Feed = std::function<std::optional<uint64_t>()>;
    void feedFrom(Feed feed) { feed_ = std::move(feed); }
    bool hasPendingEvents() { return nextEvent() != events_.end(); }

    // Why the backend ended the program by throwing ProgramStop{scriptEnded}.
    enum class StopCause : uint8_t {
        none,
        scriptEnded,    // virtual time reached the end set by stopAt
        waitingForKey,  // the program waits for a key and no scripted event is left
        timeLimit,      // virtual time passed the limit set by limitTime
    };
    // Ends the program once virtual time reaches `at` (after the actions scheduled for `at`).
    void stopAt(uint64_t at);
    // Ends the program if it is still running when virtual time passes `at`.
    void limitTime(uint64_t at) { timeLimit_ = at; }
    StopCause stopCause() const { return stopCause_; }

    struct ToneChange {
        uint64_t at;
        uint16_t hz;
    };
    // The speaker's changes in order, the first million of them.
    const std::vector<ToneChange>& tones() const { return tones_; }
    static constexpr size_t maxRecordedTones = 1 << 20;

  private:
    using Events = std::map<std::pair<uint64_t, uint64_t>, std::function<void(pc::Pc&)>>;
    static constexpr size_t feedChunk = 4096;

    // The earliest event, after asking the feed for what it has up to the clock.
    Events::iterator nextEvent();
    // Runs every action due by the clock; true when one delivered key bytes.
    bool runDue(pc::Pc& pc);
    // The person's bytes (the script's keys, the pads) to the keyboard controller.
    void sendPersonBytes(pc::Pc& pc, const std::vector<uint8_t>& bytes);
    // Throws ProgramStop once when the script's end or the time limit is reached.
    void checkStop();

    uint64_t clock_ = 0;
    uint64_t sequence_ = 0;
    Events events_;
    Feed feed_;
    std::optional<uint64_t> fedUpTo_;  // the time of the feed's latest event
    std::vector<ToneChange> tones_;
    PadMapper pads_;
    PersonKeys persons_;
    bool inputArrived_ = false;
    bool endReached_ = false;
    uint64_t timeLimit_ = UINT64_MAX;
    StopCause stopCause_ = StopCause::none;
};

}  // namespace platform::headless
