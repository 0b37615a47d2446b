/*
 * Runs the two-player side of the game: it waits with the menu until both sides are ready, ties
 * the rollback to the frame hook for a match, and tells the player what the link does. service()
 * is the heartbeat: it moves the link, has dispatch() hand out the messages, and reports joining,
 * silence and leaving. startMatch() loops on it until Ready has gone both ways and then installs
 * the hook; afterMatch() takes it out again and shows why a match ended early. The constructor and
 * destructor set and clear the pointers the shell and the play code hold.
 */
#include "net/net_game.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "net/outage.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "play/match.h"
#include "runtime/text_window.h"
#include "shell/program.h"
#include "shell/screen_text.h"
#include "world/world.h"

namespace net {

namespace {

constexpr uint8_t scanF1 = 59;
constexpr uint8_t charEsc = 27;
constexpr uint8_t statusColour = 1 + 128;  // blinks, as "(creating world)" does
constexpr uint8_t alarmColour = 12;
// How long a message about the other player stays before the title goes on.
constexpr uint32_t messageMilliseconds = 3000;

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string roundAndFrame(std::pair<int, int> at) {
    return "round " + std::to_string(at.first) + " frame " + std::to_string(at.second);
}

}  // namespace

// FNV-1a in 64 bits over all bytes of the World: each byte is mixed in and multiplied, so the
// order of the bytes counts too. The random draws go beside the hash, since equal Worlds with
// generators at different points could still part later.
Ready readiness() {
    uint64_t hash = 14695981039346656037ull;
    const uint8_t* bytes = world::worldBase();
    for (int i = 0; i < world::worldBytes; i++) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return {hash, pc::randomDraws()};
}

// Members are set up in the order of the header, so connection_ is there when rollback_ asks it
// for the side: the host plays 1, the joiner 2. The callback reads onConfirmed_ through `this`, as
// that member is only filled after rollback_.
NetGame::NetGame(std::unique_ptr<Transport> connection, Rollback::ConfirmedFrame onConfirmed)
    : connection_(std::move(connection)),
      rollback_(*this, connection_->isHost() ? 1 : 2,
                [this](const std::vector<play::FieldHash>& fields, int round, int frame) {
                    log_.push_back({round, frame, fields});
                    countTraffic();
                    if (onConfirmed_) {
                        onConfirmed_(fields, round, frame);
                    }
                }),
      onConfirmed_(std::move(onConfirmed)) {
    // A host is told of the joiner even when it waited for them before the game began.
    wasConnected_ = connection_->connected() && !connection_->isHost();
    // For a joiner already connected only the status is set; a host already connected finds
    // wasConnected_ false and gets the full report from its first service().
    if (wasConnected_) {
        tellConnected();
    }
    shell::setMatchGate(this);
}

NetGame::~NetGame() {
    shell::setMatchGate(nullptr);
    play::setFrameHook(nullptr);
}

// Up to the latest confirmed frame: a run may end in the middle of a match.
void NetGame::countTraffic() {
    // Works the totals out anew from the match's starting marks rather than adding to them, so it
    // may run every frame. With 1000 bytes from earlier matches, 4000 on the link at the start and
    // 4600 now, the total is 1600.
    const LinkStats now = connection_->stats();
    traffic_.bytesSent = trafficBefore_.bytesSent + now.bytesSent - matchStart_.bytesSent;
    traffic_.bytesReceived =
        trafficBefore_.bytesReceived + now.bytesReceived - matchStart_.bytesReceived;
    traffic_.milliseconds = trafficBefore_.milliseconds + steadyMilliseconds() - matchStartMs_;
    traffic_.processorSeconds = trafficBefore_.processorSeconds + processorSeconds() - matchCpu_;
}

void NetGame::tellConnected() {
    status_.connected(connection_->peerAddress(), connection_->isHost() ? "Blue" : "Green");
}

void NetGame::say(const std::string& line) {
    if (notice_) {
        notice_(line);
    }
}

void NetGame::send(const Message& message, bool reliable) {
    connection_->send(message, reliable);
    connection_->flush();
}

void NetGame::wait(uint32_t milliseconds) {
    service(milliseconds, Waiting::other);
    pc::pc().pump(pc::PumpReason::other);
}

bool NetGame::service(uint32_t milliseconds, Waiting waiting) {
    connection_->service(milliseconds);
    dispatch();
    if (connection_->connected() && !wasConnected_) {
        wasConnected_ = true;
        tellConnected();
        say("the other player joined");
    }
    followSilence();
    if (connection_->peerGone() && !goneTold_) {
        goneTold_ = true;
        status_.peerGone();
        const std::string why = connection_->goneReason();
        say("the other player is gone" + (why.empty() ? std::string() : " (" + why + ")"));
    }
    // A match the other player's going or a desync ended goes straight back to the title,
    // past the World's picture that waits for a key.
    if (waiting == Waiting::forKey && inMatch_ && rollback_.matchEnd() != MatchEnd::none &&
        !skipPressed_) {
        // A put that returns false leaves the flag false, so the next call tries again.
        skipPressed_ = pc::pc().biosBufferPut({' ', 57});
        return skipPressed_;
    }
    if (waiting == Waiting::menuIdle && theirReady_ && !startPressed_ && !inMatch_ &&
        connection_->connected()) {
        // Pressed once for each wish: startPressed_ holds until startMatch() or a Cancel clears
        // it.
        startPressed_ = pc::pc().biosBufferPut({0, scanF1});
        return startPressed_;
    }
    return false;
}

// A silent peer holds the match where it is (it runs out of their keys); the player is told,
// and counts with the notice, until they are back or the link gives up on them.
void NetGame::followSilence() {
    const uint64_t silent = connection_->silentMilliseconds();
    std::string notice = outageNotice(silent);
    if (!notice.empty() && silenceShown_.empty()) {
        say("the other player is silent; waiting up to " +
            std::to_string(outageLimitMilliseconds / 1000) + " s");
    }
    // Uses longestSilence_ before the line below clears it. With looks at 7200 and then 20 ms of
    // silence, the notice goes empty and the line says 7.2 s.
    if (notice.empty() && !silenceShown_.empty() && connection_->connected()) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", longestSilence_ / 1000.0);
        say(std::string("the other player is back after ") + seconds + " s");
    }
    longestSilence_ = notice.empty() ? 0 : std::max(longestSilence_, silent);
    if (notice != silenceShown_) {
        silenceShown_ = notice;
        status_.setSilence(std::move(notice));
    }
}

void NetGame::dispatch() {
    while (std::optional<Message> message = connection_->receive()) {
        if (const Ready* ready = std::get_if<Ready>(&*message)) {
            // May come before this player has pressed anything; it is kept until startMatch() uses
            // it or a Cancel withdraws it.
            theirReady_ = *ready;
        } else if (std::holds_alternative<Cancel>(*message)) {
            theirReady_.reset();
            startPressed_ = false;
        } else {
            rollback_.take(*message);
        }
    }
}

void NetGame::showStatus(const std::string& text, uint8_t colour) {
    clearStatus();
    pc::console().window(1, 1, 80, 25);
    shell::writeTextAt(32 + shell::program.statusShift, 25, colour, text);
    runtime::parkCursor();
    // Kept so that clearStatus() blanks exactly this text and a shorter one leaves no tail of a
    // longer.
    statusWidth_ = text.size();
}

void NetGame::clearStatus() {
    if (statusWidth_ > 0) {
        pc::console().window(1, 1, 80, 25);
        shell::writeTextAt(32 + shell::program.statusShift, 25, 0, std::string(statusWidth_, ' '));
        statusWidth_ = 0;
    }
}

// One look at the link and the keyboard while the menu waits for the other; false when this
// player gave up waiting with ESC.
bool NetGame::keepWaiting() {
    service(20, Waiting::other);
    pc::pc().pump(pc::PumpReason::other);
    pc::Pc::BiosKey key{};
    // Takes the waiting keys up to an ESC and drops them, so they do not act on the menu later.
    while (pc::pc().biosKeyAvailable(&key)) {
        (void)pc::pc().biosReadKey();
        if (key.character == charEsc) {
            return false;
        }
    }
    return true;
}

// True lets the match begin, with the rollback hooked in or, once the other is gone and that was
// shown, without it; false means no match now.
bool NetGame::startMatch() {
    startPressed_ = false;
    if (connection_->peerGone()) {
        play::setFrameHook(nullptr);
        if (goneShown_) {
            return true;  // alone again: the game plays on one keyboard
        }
        goneShown_ = true;
        showStatus("(the other player is gone)", alarmColour);
        pc::pc().delay(messageMilliseconds);
        clearStatus();
        return false;
    }
    const Ready ours = readiness();
    bool sent = false;
    while (true) {
        if (connection_->connected() && !sent) {
            send(ours, true);
            sent = true;
        }
        if (connection_->peerGone()) {
            goneShown_ = true;
            showStatus("(the other player is gone)", alarmColour);
            pc::pc().delay(messageMilliseconds);
            clearStatus();
            return false;
        }
        if (sent && theirReady_) {
            break;
        }
        if (!connection_->connected()) {
            showStatus("(" + connection_->waitingText() + ")", statusColour);
        } else {
            showStatus("(waiting for the other player)", statusColour);
        }
        if (!keepWaiting()) {
            // The other side has our Ready only if it was sent; Cancel makes it forget it.
            if (sent) {
                send(Cancel{}, true);
            }
            clearStatus();
            return false;
        }
    }
    const Ready theirs = *theirReady_;
    // Used up, so that the next match needs a new Ready.
    theirReady_.reset();
    clearStatus();
    if (theirs.worldHash != ours.worldHash || theirs.randomDraws != ours.randomDraws) {
        say("the two games built different Worlds; no match");
        showStatus("(the two Worlds differ)", alarmColour);
        pc::pc().delay(messageMilliseconds);
        clearStatus();
        return false;
    }
    inMatch_ = true;
    skipPressed_ = false;
    // Marks for countTraffic(): what passes between matches stays out of the totals.
    matchStart_ = connection_->stats();
    matchStartMs_ = steadyMilliseconds();
    trafficBefore_ = traffic_;
    matchCpu_ = processorSeconds();
    log_.clear();
    play::setFrameHook(&rollback_);
    status_.setInMatch(true);
    return true;
}

void NetGame::afterMatch() {
    inMatch_ = false;
    status_.setInMatch(false);
    play::setFrameHook(nullptr);
    std::string message;
    switch (rollback_.matchEnd()) {
        case MatchEnd::none:
            return;
        case MatchEnd::peerGone:
            // Already told here, so the next startMatch() goes on alone at once.
            goneShown_ = true;
            message = "(the other player is gone)";
            break;
        case MatchEnd::desync:
            message = "(games differ from " + roundAndFrame(rollback_.desyncFrame()) + ")";
            say("the two games differ from " + roundAndFrame(rollback_.desyncFrame()) +
                "; the match was stopped");
            break;
    }
    if (onEnded_) {
        onEnded_(rollback_.matchEnd());
    }
    showStatus(message, alarmColour);
    pc::pc().delay(messageMilliseconds);
    clearStatus();
    showStatus("(creating world)", 1);  // as the title had it before the message
    // The title's text now: with the width forgotten, no later clearStatus() blanks it.
    statusWidth_ = 0;
}

}  // namespace net
