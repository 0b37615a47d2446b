// Waiting for a silent player: what is said, where, and the clock the wait is counted on.
#include <gtest/gtest.h>

#include <thread>

#include "net/outage.h"
#include "platform/network_status.h"

namespace {

TEST(NetOutage, TheNoticeCountsWholeSecondsOnceTheSilenceIsWorthMentioning) {
    EXPECT_EQ(net::outageNotice(0), "");
    EXPECT_EQ(net::outageNotice(net::silenceNoticeMilliseconds - 1), "");
    EXPECT_EQ(net::outageNotice(7'900), "Waiting for the other player... 7 s");
    EXPECT_EQ(net::outageNotice(net::outageLimitMilliseconds - 1),
              "Waiting for the other player... 29 s");
}

TEST(NetOutage, ShownWhileConnectedAndGivesWayToTheGoneNotice) {
    platform::NetworkStatus status;
    status.connected("10.0.0.2", "Blue");
    status.setSilence(net::outageNotice(3'000));
    EXPECT_EQ(status.notice(), "Waiting for the other player... 3 s");
    status.setSilence("");
    EXPECT_EQ(status.notice(), "");
    status.setSilence(net::outageNotice(29'000));
    status.peerGone();
    EXPECT_NE(status.notice().find("is gone"), std::string::npos);
}

// A side that did not run for a while (a loaded machine) counts that stall as half a second.
TEST(NetOutage, TheListeningClockCountsALongGapAsAShortOne) {
    net::ListeningClock clock;
    clock.look();
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_LE(clock.look(), net::ListeningClock::maxGapMilliseconds);
    EXPECT_GT(clock.now(), 0u);
}

}  // namespace
