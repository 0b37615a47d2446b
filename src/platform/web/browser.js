// The backend's calls into the page (web/page.js keeps the page's state).
mergeInto(LibraryManager.library, {
  zw_wait: function (milliseconds, wakeOnInput) {
    return Asyncify.handleSleep(function (wakeUp) {
      zirkovadPage.sleep(milliseconds, wakeOnInput !== 0, wakeUp);
    });
  },
  zw_take_events: function (out, max) {
    var events = zirkovadPage.events;
    var count = Math.min(max, events.length);
    for (var i = 0; i < count; i++) {
      HEAP32[(out >> 2) + i] = events[i];
    }
    events.splice(0, count);
    return count;
  },
  zw_canvas_width: function () {
    return zirkovadPage.canvas.width;
  },
  zw_canvas_height: function () {
    return zirkovadPage.canvas.height;
  },
  zw_page_visible: function () {
    return document.hidden ? 0 : 1;
  },
  zw_put: function (rgba, width, height, x, y, w, h) {
    zirkovadPage.put(HEAPU8.buffer, rgba, width, height, x, y, w, h);
  },
  zw_audio_rate: function () {
    return zirkovadPage.audioRate();
  },
  zw_audio_wanted: function (wanted) {
    zirkovadPage.audioWanted(wanted !== 0);
  },
  zw_notice: function (text) {
    zirkovadPage.notice(UTF8ToString(text));
  },
  zw_status: function (text) {
    zirkovadPage.status(UTF8ToString(text));
  },
  zw_stored_opponent: function (out, size) {
    stringToUTF8(zirkovadPage.stored('zirkovad.opponent'), out, size);
  },
  zw_store_opponent: function (text) {
    zirkovadPage.store('zirkovad.opponent', UTF8ToString(text));
  },
  zw_stored_volume: function () {
    return zirkovadPage.storedVolume();
  },
  zw_store_volume: function (percent) {
    zirkovadPage.storeVolume(percent);
  },
  zw_pads: function (out, maxPads) {
    return zirkovadPage.pads(HEAP32, out >> 2, maxPads);
  },
  zw_report_line: function (text, colour) {
    zirkovadPage.reportLine(UTF8ToString(text), colour);
  },
  zw_report_done: function () {
    zirkovadPage.reportDone();
  },
  zw_match_running: function (running) {
    zirkovadPage.matchRunning(running !== 0);
  },
  zw_computer_seat: function (seat) {
    zirkovadPage.computerSeat(seat);
  },
  zw_fail: function (text) {
    zirkovadPage.fail(UTF8ToString(text));
  },
});
