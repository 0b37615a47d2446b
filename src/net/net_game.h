// One game on two machines: the link, the menu's agreement to start, and the match's input
// exchange, wired into the game's hooks for as long as this object lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/rollback.h"
#include "net/transport.h"
#include "platform/network_status.h"
#include "shell/program_flow.h"

namespace net {

class NetGame final : public PeerLink, public shell::MatchGate {
  public:
    // `onConfirmed` gets every frame both players' keys decided, with its hashes.
    NetGame(std::unique_ptr<Transport> connection, Rollback::ConfirmedFrame onConfirmed);
    ~NetGame();
    NetGame(const NetGame&) = delete;
    NetGame& operator=(const NetGame&) = delete;

    // Lines for the terminal, as soon as they happen ("the other player joined", ...).
    void setNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

    // PeerLink
    void send(const Message& message, bool reliable) override;
    void wait(uint32_t milliseconds) override;
    bool peerGone() const override { return connection_->peerGone(); }

    // The window's pause key in network play: one pause for both games, which either ends.
    void setPaused(bool paused) { rollback_.setPaused(paused); }
    bool paused() const { return rollback_.paused(); }
    // The other side paused or went on: for the window to show it.
    void setPauseListener(std::function<void(bool paused)> listener) {
        rollback_.setPauseListener(std::move(listener));
    }

    // MatchGate
    bool startMatch() override;
    void afterMatch() override;

    // From the backend's waits: takes in what arrived. In the menu's idle wait, the other
    // player's wish to start presses F1 here; true when a key was pressed so.
    enum class Waiting : uint8_t { other, menuIdle, forKey };
    bool service(uint32_t milliseconds, Waiting waiting);
    // After a match that ended early (the files of a desync, say).
    void setMatchEnded(std::function<void(MatchEnd)> onEnded) { onEnded_ = std::move(onEnded); }
    bool inMatch() const { return inMatch_; }
    // With whom, as which tank, and the other's going, for the window or the page to show.
    platform::NetworkStatus& status() { return status_; }
    Rollback& rollback() { return rollback_; }
    const Rollback& rollback() const { return rollback_; }
    Transport& connection() { return *connection_; }
    const Transport& connection() const { return *connection_; }
    // Every confirmed frame of the match so far, for a bug report after a desync.
    struct Confirmed {
        int round, frame;
        std::vector<play::FieldHash> fields;
    };
    const std::vector<Confirmed>& matchLog() const { return log_; }
    void closeLink() { connection_->close(); }
    // What the link carried while matches were played, and the processor time they took.
    struct Traffic {
        uint64_t bytesSent = 0, bytesReceived = 0, milliseconds = 0;
        double processorSeconds = 0;
    };
    const Traffic& matchTraffic() const { return traffic_; }

  private:
    void dispatch();
    void say(const std::string& line);
    void showStatus(const std::string& text, uint8_t colour);
    void clearStatus();
    bool keepWaiting();

    void tellConnected();

    std::unique_ptr<Transport> connection_;
    platform::NetworkStatus status_;
    Rollback rollback_;
    Rollback::ConfirmedFrame onConfirmed_;
    std::function<void(const std::string&)> notice_;
    std::string silenceShown_;
    uint64_t longestSilence_ = 0;  // of the silence going on, for the line when it ends
    void followSilence();
    std::optional<Ready> theirReady_;
    std::function<void(MatchEnd)> onEnded_;
    bool startPressed_ = false;
    bool skipPressed_ = false;  // the F1 for the other's wish is in the key buffer
    bool inMatch_ = false;
    bool wasConnected_ = false;
    bool goneTold_ = false;   // on the terminal
    bool goneShown_ = false;  // on the title
    size_t statusWidth_ = 0;
    std::vector<Confirmed> log_;
    void countTraffic();
    Traffic traffic_, trafficBefore_;
    LinkStats matchStart_;
    uint64_t matchStartMs_ = 0;
    double matchCpu_ = 0;
};

// A fingerprint of the World and the random generator, which both sides must share before a
// match.
Ready readiness();

}  // namespace net
