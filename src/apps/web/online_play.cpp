/*
 * Switches the page between local play and a match with a friend's page. The menu's wait polls the
 * link: with no game it looks for an open channel and builds the network game, and with one it
 * prints the match's statistics and takes the game down once the peer has gone. begin() and end()
 * mirror each other over the pause state, the hidden tab's pace and the frame observer, so such a
 * setting changed in one has to be put back in the other.
 */
#include "apps/web/online_play.h"

#include <cstdio>

#include "apps/web/channel_transport.h"
#include "apps/web/channels.h"
#include "play/state_hash.h"
#include "shell/program_flow.h"

namespace web {

namespace {

void printHash(const std::vector<play::FieldHash>& fields, int round, int frame) {
    std::printf("hash %s\n",
                play::frameHashLine(round, frame, play::combineFieldHashes(fields)).c_str());
}

std::string roundAndFrame(std::pair<int, int> at) {
    return "round " + std::to_string(at.first) + " frame " + std::to_string(at.second);
}

}  // namespace

OnlinePlay::OnlinePlay(platform::web::WebBackend& web, play::FrameObserver localHashes)
    : web_(web), localHashes_(localHashes) {}

OnlinePlay::~OnlinePlay() {
    close();
}

void OnlinePlay::waitUntil(pc::Pc& pc, uint64_t deadline, bool wakeOnInput) {
    if (wakeOnInput) {
        followLink();  // the menu's wait: nothing of a match or of the network is under way
    }
    // front() is asked only after followLink(), which may just have built or dropped peer_, so the
    // wait goes to the backend that is in front now.
    front().waitUntil(pc, deadline, wakeOnInput);
}

void OnlinePlay::followLink() {
    if (!game_) {
        if (zo_link_state() == static_cast<int>(LinkState::open)) {
            begin();
        }
        return;
    }
    reportMatch();
    // A friend who leaves during a match does not end the game here at once: game_ stays until
    // inMatch() is false and the menu waits again.
    if (game_->connection().peerGone() && !game_->inMatch()) {
        end();
    }
}

// After a match, one line of what the exchange did, for measurements.
void OnlinePlay::reportMatch() {
    const net::RollbackStats& r = game_->rollback().stats();
    // The menu waits many times after one match. An unchanged frame count means its line is
    // already out, and a count of 0 before the first match prints nothing.
    if (r.frames == framesReported_) {
        return;
    }
    framesReported_ = r.frames;
    const net::LinkStats link = game_->connection().stats();
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    std::printf(
        "zirkovad: net: frames %llu, rollbacks %llu (frames replayed %llu, deepest %d), stalls "
        "%llu (%.0f ms), slowdowns %llu; sent %llu B, received %llu B, bad messages %llu\n",
        count(r.frames), count(r.rollbacks), count(r.replayedFrames), r.deepestRollback,
        count(r.stalls), r.stallMicros / 1000.0, count(r.slowdowns), count(link.bytesSent),
        count(link.bytesReceived), count(link.badPackets));
}

void OnlinePlay::begin() {
    web_.giveOpponentToFriend();  // before the game's first frame: the other tank is the friend's
    auto transport = std::make_unique<ChannelTransport>();
    // Read before the move below, which leaves `transport` null.
    const uint64_t seed = transport->seed();
    game_ = std::make_unique<net::NetGame>(
        std::move(transport), localHashes_ ? &printHash : net::Rollback::ConfirmedFrame{});
    play::setFrameObserver(nullptr);
    net::NetGame& game = *game_;
    game.setNotice([](const std::string& line) { std::printf("zirkovad: %s\n", line.c_str()); });
    game.setMatchEnded([&game](net::MatchEnd why) {
        if (why == net::MatchEnd::desync) {
            const std::string text =
                "the two games differ from " + roundAndFrame(game.rollback().desyncFrame());
            std::printf("zirkovad: %s; the match was stopped\n", text.c_str());
            zo_game_state(static_cast<int>(GameState::desync), text.c_str());
        }
    });
    // One pause for both games, as in the window: either side stops both, either goes on.
    platform::PauseState& pause = web_.pause();
    pause.setPauseOnFocusLoss(false);
    pause.setListener([&game](bool paused) { game.setPaused(paused); });
    game.setPauseListener([&pause](bool paused) { pause.set(paused); });
    web_.setWhilePaused([&game] { game.service(0, net::NetGame::Waiting::other); });
    // The friend's game must not wait for a hidden tab.
    web_.setKeepPaceWhenHidden(true);
    peer_ = std::make_unique<net::PeerBackend>(web_, game, false);
    shell::startAnew(seed);
    zo_game_state(static_cast<int>(GameState::joined), "");
}

void OnlinePlay::end() {
    platform::PauseState& pause = web_.pause();
    // The listener holds a reference to the game, so it comes off before the pause is lifted and
    // before the game is freed.
    pause.setListener(nullptr);
    pause.setPauseOnFocusLoss(true);
    pause.set(false);
    web_.setWhilePaused(nullptr);
    web_.setKeepPaceWhenHidden(false);
    reportMatch();
    // Built on *game_, so it goes first; from here front() is the browser's backend again.
    peer_.reset();
    game_->closeLink();
    game_.reset();
    // The next game brings its own statistics: a leftover 500 would silence its line if it also
    // came to 500 frames.
    framesReported_ = 0;
    play::setFrameObserver(localHashes_);
    zo_game_state(static_cast<int>(GameState::alone), "");
}

// May be called twice: the program's end calls it and the destructor calls it again, which then
// finds game_ null and does nothing.
void OnlinePlay::close() {
    if (game_) {
        game_->closeLink();
        peer_.reset();
        game_.reset();  // while the PC it wrapped is still there
    }
}

}  // namespace web
