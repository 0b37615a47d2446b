// What the page's online script (web/online.js, through channels.js) gives the program: the link
// to a friend's page over two data channels. Only the WebAssembly build has it.
#pragma once

#include <cstdint>

extern "C" {

// The program runs and can take a link; `seed` is the one a hosted game starts from.
void zo_ready(int protocolVersion, uint32_t seedHigh, uint32_t seedLow);
// What the link is: see LinkState.
int zo_link_state();
// 1 from the moment the player sets up a link (an invitation or an answer) until it is let go.
int zo_online_busy();
int zo_is_host();
// The host's seed, as the invitation carried it (the host's own on the host).
uint32_t zo_seed_high();
uint32_t zo_seed_low();
// A message for the other page: on the reliable channel, or on the one that neither orders nor
// repeats (for what the next message repeats anyway).
void zo_send(int reliable, const uint8_t* bytes, int length);
// The next message that arrived: its length, copied into `out`; -1 when none is waiting, -2
// (and the message dropped) when it is longer than `max`.
int zo_receive(uint8_t* out, int max);
// Milliseconds since anything was heard from the friend's page (its keep-alives included).
double zo_silent_ms();
// Sleeps until a message arrives or `milliseconds` have passed, handing the thread to the
// browser meanwhile.
void zo_wait_link(double milliseconds);
// Ends the link for good.
void zo_close();
// The game's side of the link for the page to show: see GameState; `text` for the desync.
void zo_game_state(int state, const char* text);
}

namespace web {

enum class LinkState : int { none = 0, open = 1, gone = 2 };
enum class GameState : int { joined = 1, gone = 2, desync = 3, alone = 4 };

}  // namespace web
