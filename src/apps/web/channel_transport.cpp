/*
 * Carries network play's messages over the page's link, reached through the zo_ functions.
 * takeArrived moves what the page holds into inbox_ and then checks the link; receive reads only
 * inbox_, so new messages show up only after service has run. Once gone_ is set it stays set:
 * sending stops and nothing more is queued, but messages already in inbox_ can still be received.
 */
#include "apps/web/channel_transport.h"

#include <array>
#include <vector>

#include "apps/web/channels.h"
#include "net/outage.h"

namespace web {

// The high half is widened before the shift, so halves 1 and 2 give 0x100000002.
ChannelTransport::ChannelTransport()
    : isHost_(zo_is_host() != 0), seed_(uint64_t{zo_seed_high()} << 32 | zo_seed_low()) {
    takeArrived();
}

ChannelTransport::~ChannelTransport() {
    close();
}

void ChannelTransport::takeArrived() {
    std::array<uint8_t, net::maxMessageBytes> buffer{};
    for (;;) {
        const int length = zo_receive(buffer.data(), static_cast<int>(buffer.size()));
        // -1 ends the loop; another negative length means a message too long for the buffer,
        // already dropped, so it is counted and the next one is read.
        if (length == -1) {
            break;
        }
        if (length < 0) {
            stats_.badPackets++;
            continue;
        }
        stats_.bytesReceived += static_cast<uint64_t>(length);
        std::optional<net::Message> message =
            net::decode(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(length)));
        if (!message) {
            stats_.badPackets++;
        } else if (!gone_) {
            inbox_.push_back(std::move(*message));
        }
    }
    if (gone_) {
        return;
    }
    // Looked at only after the queue is emptied, so the last messages of a friend who leaves still
    // reach inbox_.
    if (zo_link_state() != static_cast<int>(LinkState::open)) {
        gone_ = true;
        goneReason_ = "left";
        return;
    }
    silent_ = static_cast<uint64_t>(zo_silent_ms());
    if (silent_ >= net::outageLimitMilliseconds) {
        // The reason is set here because close() leaves it alone; after a close from this side it
        // stays empty.
        goneReason_ = "silent for " + std::to_string(net::outageLimitMilliseconds / 1000) + " s";
        close();
    }
}

void ChannelTransport::service(uint32_t milliseconds) {
    takeArrived();
    // Waits only when there is nothing to hand out, so messages already queued are never held up.
    if (milliseconds > 0 && inbox_.empty() && !gone_) {
        zo_wait_link(milliseconds);
        takeArrived();
    }
}

void ChannelTransport::send(const net::Message& message, bool reliable) {
    if (gone_) {
        return;
    }
    const std::vector<uint8_t> bytes = net::encode(message);
    zo_send(reliable ? 1 : 0, bytes.data(), static_cast<int>(bytes.size()));
    stats_.bytesSent += bytes.size();
}

std::optional<net::Message> ChannelTransport::receive() {
    if (inbox_.empty()) {
        return std::nullopt;
    }
    net::Message message = std::move(inbox_.front());
    inbox_.pop_front();
    return message;
}

void ChannelTransport::close() {
    if (!gone_) {
        gone_ = true;
        zo_close();
    }
}

}  // namespace web
