// When the other game falls silent: how long the match waits, what the player is told meanwhile,
// and the clock those waits are counted on. The same whichever link carries the messages.
#pragma once

#include <cstdint>
#include <string>

namespace net {

// Silence shorter than this is the link's ordinary hiccup and goes unmentioned.
inline constexpr uint32_t silenceNoticeMilliseconds = 1500;
// Silence this long means the other player is gone: a Wi-Fi drop of half a minute is waited out.
inline constexpr uint32_t outageLimitMilliseconds = 30'000;

// "Waiting for the other player... 7 s", or empty while the silence is too short to mention.
std::string outageNotice(uint64_t silentMilliseconds);

// Milliseconds that pass only while this side is looking at the link: a gap between two looks
// counts as at most maxGapMilliseconds. A machine too busy to run this game for seconds then
// does not take its own stall for the other player's silence.
class ListeningClock {
  public:
    static constexpr uint64_t maxGapMilliseconds = 500;
    // Steps the clock to the real time now and returns it.
    uint64_t look();
    uint64_t now() const { return listened_; }

  private:
    uint64_t listened_ = 0;
    uint64_t lastLook_ = 0;
};

}  // namespace net
