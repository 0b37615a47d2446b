// The program's calls into the page's online play (web/online.js keeps the link's state).
mergeInto(LibraryManager.library, {
  zo_ready: function (version, seedHigh, seedLow) {
    var args = [version, seedHigh >>> 0, seedLow >>> 0];
    // online.js may come after the program; it then takes this up itself.
    if (window.zirkovadOnline) zirkovadOnline.ready.apply(null, args);
    else window.zirkovadOnlineReady = args;
  },
  zo_link_state: function () {
    return window.zirkovadOnline ? zirkovadOnline.linkState() : 0;
  },
  zo_online_busy: function () {
    return window.zirkovadOnline && zirkovadOnline.busy() ? 1 : 0;
  },
  zo_silent_ms: function () {
    return zirkovadOnline.silentMs();
  },
  zo_is_host: function () {
    return zirkovadOnline.isHost() ? 1 : 0;
  },
  zo_seed_high: function () {
    return zirkovadOnline.seed()[0];
  },
  zo_seed_low: function () {
    return zirkovadOnline.seed()[1];
  },
  zo_send: function (reliable, bytes, length) {
    zirkovadOnline.send(reliable !== 0, HEAPU8.slice(bytes, bytes + length));
  },
  zo_receive: function (out, max) {
    var message = zirkovadOnline.receive();
    if (message === null) return -1;
    if (message.length > max) return -2;
    HEAPU8.set(message, out);
    return message.length;
  },
  zo_wait_link: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      zirkovadOnline.waitForMessage(milliseconds, wakeUp);
    });
  },
  zo_close: function () {
    zirkovadOnline.close();
  },
  zo_game_state: function (state, text) {
    zirkovadOnline.gameState(state, UTF8ToString(text));
  },
});
