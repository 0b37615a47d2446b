// What the page's script (browser.js) gives the backend. Only the WebAssembly build has it.
#pragma once

#include <cstdint>

extern "C" {

// Sleeps until `milliseconds` have passed, handing the thread to the browser meanwhile. Input
// (with `wakeOnInput`) and a change of the canvas end it early.
void zw_wait(double milliseconds, int wakeOnInput);
// Events since the last call, one word each (see BrowserEvent); returns how many were written.
int zw_take_events(int32_t* out, int max);
// The canvas in device pixels.
int zw_canvas_width();
int zw_canvas_height();
int zw_page_visible();
// Copies the rectangle (x, y, w, h) of an RGBA picture of width x height pixels to the canvas.
void zw_put(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// The audio output's sample rate, or 0 while there is none.
int zw_audio_rate();
// The speaker has been silent a while (0) or makes sound again (1): the page may let the audio
// output sleep.
void zw_audio_wanted(int wanted);
// A line over the picture (paused, the volume); empty hides it. UTF-8.
void zw_notice(const char* text);
// The line at the top of the picture (who plays against whom); empty hides it. UTF-8.
void zw_status(const char* text);
// The opponent kept from an earlier visit, as the page stored it ("" when none), into `out`
// of `size` bytes; and a new one to keep.
void zw_stored_opponent(char* out, int size);
void zw_store_opponent(const char* text);
// The volume kept from an earlier visit, as the page stored it, or -1 when none can be read.
int zw_stored_volume();
void zw_store_volume(int percent);
// The gamepads' state, padStateWords words each; returns how many pads were written.
int zw_pads(int32_t* out, int maxPads);
// The exit report on the page, line by line, then the way to play again.
void zw_report_line(const char* text, int colour);
void zw_report_done();
// A match began (1) or ended (0): the page guards a running match against being left.
void zw_match_running(int running);
// The tank the computer plays, 1 Blue or 2 Green, or 0 for none: the page's touch controls
// follow.
void zw_computer_seat(int seat);
// Text for the page in place of the game, when it cannot start.
void zw_fail(const char* text);
}

namespace platform::web {

// zw_take_events's words: the kind in the top byte.
enum class BrowserEvent : uint8_t {
    key = 1,            // bits 0..7 HID usage, bit 8 pressed, bit 9 the browser's repeat
    allKeysUp = 2,      // focus lost or the tab hidden
    canvasChanged = 3,  // resized or shown again: its pixels are gone
    padsChanged = 4,    // a gamepad came or went
};

// zw_pads's words per pad: the browser's index, the buttons of the standard layout as bits,
// then the two sticks' axes and the two triggers, scaled to -32768..32767 and 0..32767.
inline constexpr int padStateWords = 8;

}  // namespace platform::web
