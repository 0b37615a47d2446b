// The page around the game: the canvas's size, keys, focus, full screen, audio output and
// gamepads, a running match kept from the browser's shortcuts, and the exit report. The game and
// its backend are in zirkovad.js / zirkovad.wasm; the touch controls in touch.js.
'use strict';

(function () {
  // KeyboardEvent.code (the key's position) to the key's HID usage; the program maps usages to
  // the PC's scan codes.
  const usages = {
    Escape: 0x29, Minus: 0x2D, Equal: 0x2E, Backspace: 0x2A, Tab: 0x2B,
    BracketLeft: 0x2F, BracketRight: 0x30, Enter: 0x28, ControlLeft: 0xE0, Semicolon: 0x33,
    Quote: 0x34, Backquote: 0x35, ShiftLeft: 0xE1, Backslash: 0x31, IntlBackslash: 0x64,
    Comma: 0x36, Period: 0x37, Slash: 0x38, ShiftRight: 0xE5, NumpadMultiply: 0x55,
    AltLeft: 0xE2, Space: 0x2C, CapsLock: 0x39, NumLock: 0x53, ScrollLock: 0x47,
    Numpad7: 0x5F, Numpad8: 0x60, Numpad9: 0x61, NumpadSubtract: 0x56, Numpad4: 0x5C,
    Numpad5: 0x5D, Numpad6: 0x5E, NumpadAdd: 0x57, Numpad1: 0x59, Numpad2: 0x5A,
    Numpad3: 0x5B, Numpad0: 0x62, NumpadDecimal: 0x63, NumpadEnter: 0x58, ControlRight: 0xE4,
    NumpadDivide: 0x54, AltRight: 0xE6, Home: 0x4A, ArrowUp: 0x52, PageUp: 0x4B,
    ArrowLeft: 0x50, ArrowRight: 0x4F, End: 0x4D, ArrowDown: 0x51, PageDown: 0x4E,
    Insert: 0x49, Delete: 0x4C, MetaLeft: 0xE3, MetaRight: 0xE7, ContextMenu: 0x65,
    Pause: 0x48, IntlRo: 0x87, KanaMode: 0x88, IntlYen: 0x89, Convert: 0x8A, NonConvert: 0x8B,
  };
  for (let i = 0; i < 26; i++) usages['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
  for (let i = 1; i <= 9; i++) usages['Digit' + i] = 0x1D + i;
  usages.Digit0 = 0x27;
  for (let i = 1; i <= 12; i++) usages['F' + i] = 0x39 + i;

  // The backend's event words (platform/web/browser.h).
  const keyEvent = 1 << 24, allKeysUp = 2 << 24, canvasChanged = 3 << 24, padsChanged = 4 << 24;
  const reportColours = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa',
    '#555', '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  // Desynchronized: the picture reaches the screen without waiting for the page's own frame,
  // which costs the browser much less for the few rectangles a frame changes.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const page = {
    canvas: canvas,
    events: [],
    ended: false,
    played: false,    // a key was pressed
    matchShown: false,  // a match runs
    padsOn: false,      // the page listens for gamepads
    keysLocked: false,  // the keyboard lock holds the browser's shortcuts for the page
    audio: null,      // { context, analyser } once a key was pressed
    audioOn: false,   // the speaker wants the output running
    firstPicture: 0,  // performance.now() of the first picture drawn
  };
  window.zirkovadPage = page;

  // --- Waiting: the game's waits end on their timer, or early on input or a new canvas.
  // Online play drives them from a worker while it lasts: a hidden tab's own timers are slowed.
  page.setTimer = function (callback, milliseconds) {
    return setTimeout(callback, milliseconds);
  };
  page.clearTimer = function (id) {
    clearTimeout(id);
  };
  let waker = null, wakerTakesInput = false, timer = 0;
  page.sleep = function (milliseconds, wakeOnInput, wakeUp) {
    wakerTakesInput = wakeOnInput;
    waker = function () {
      page.clearTimer(timer);
      waker = null;
      wakeUp();
    };
    timer = page.setTimer(waker, milliseconds);
  };
  function post(word, isInput) {
    page.events.push(word);
    if (waker && (wakerTakesInput || !isInput)) waker();
  }
  // Something the game looks at changed outside its events (the online play's state).
  page.wake = function () {
    if (waker) waker();
  };

  // --- The canvas: the largest 4:3 rectangle of whole device pixels, centred in the stage (the
  // whole page, or what the touch controls leave of it).
  let imageData = null;
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const areaW = Math.round(stage.clientWidth * ratio), areaH = Math.round(stage.clientHeight * ratio);
    let w = areaW, h = Math.floor(areaW * 3 / 4);
    if (h > areaH) {
      h = areaH;
      w = Math.floor(areaH * 4 / 3);
    }
    w = Math.max(w, 1);
    h = Math.max(h, 1);
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    canvas.style.left = Math.floor((areaW - w) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((areaH - h) / 2) / ratio + 'px';
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;  // which clears it: the game draws it anew
      canvas.height = h;
      imageData = null;
      post(canvasChanged, false);
    }
  }
  let ratioQuery = null;
  function followRatio() {
    if (ratioQuery) ratioQuery.removeEventListener('change', onRatio);
    ratioQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    ratioQuery.addEventListener('change', onRatio);
  }
  function onRatio() {
    followRatio();
    layout();
  }
  window.addEventListener('resize', layout);
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);
  page.layout = layout;
  followRatio();
  layout();

  page.put = function (buffer, at, width, height, x, y, w, h) {
    if (!imageData || imageData.data.buffer !== buffer || imageData.at !== at ||
        imageData.width !== width || imageData.height !== height) {
      imageData = new ImageData(new Uint8ClampedArray(buffer, at, width * height * 4), width, height);
      imageData.at = at;
    }
    context.putImageData(imageData, 0, 0, x, y, w, h);
    if (!page.firstPicture) {
      page.firstPicture = performance.now();
      performance.mark('zirkovad-first-picture');
    }
  };

  // --- Full screen: F11, Alt+Enter and a double click, as the window has it. There the keyboard
  // lock, where the browser has it, keeps Ctrl+W, Ctrl+T and the like for the game.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().then(function () {
        if (navigator.keyboard && navigator.keyboard.lock) {
          return navigator.keyboard.lock().then(function () {
            page.keysLocked = true;
          });
        }
      }).catch(function () {});
    }
  }
  page.toggleFullScreen = toggleFullScreen;
  canvas.addEventListener('dblclick', toggleFullScreen);
  document.addEventListener('fullscreenchange', function () {
    if (document.fullscreenElement) {
      page.hint('');
    } else {
      page.keysLocked = false;  // the browser lets go of the keys with the full screen
    }
  });

  // --- A running match: leaving or closing the page asks first. Outside full screen a shortcut
  // such as Ctrl+W reaches the browser before the page sees it; the title says so, once.
  page.matchRunning = function (running) {
    page.matchShown = running;
    document.body.classList.toggle('playing', running);
    if (running) {
      window.addEventListener('beforeunload', askBeforeLeaving);
      page.hint('');
    } else {
      window.removeEventListener('beforeunload', askBeforeLeaving);
    }
  };
  function askBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = '';  // the browser asks in its own words
  }
  // The line at the top of the picture: who plays against whom (the program's), and the hint.
  const statusBox = document.getElementById('status');
  let statusText = '', hintText = '';
  function showStatus() {
    statusBox.textContent = [statusText, hintText].filter(function (t) { return t; }).join('\n');
    statusBox.hidden = statusBox.textContent === '';
  }
  page.status = function (text) {
    statusText = text;
    showStatus();
  };
  page.hint = function (text) {
    hintText = text;
    showStatus();
  };
  if (!window.matchMedia('(pointer: coarse)').matches) {
    page.hint('Full screen (F11) keeps Ctrl+W and the browser\'s other shortcuts for the game');
  }

  // --- Keys, by position. Enter is a player's key: only with Alt held is it the page's.
  const sentDown = new Set(), keptBack = new Set();
  // A key of the page's own controls (touch.js): `code` as KeyboardEvent.code names it.
  page.press = function (code, down) {
    if (page.ended) return;
    page.played = true;
    if (down) startAudio();
    if (code === 'F11') {
      if (down) toggleFullScreen();
      return;
    }
    const usage = usages[code];
    if (usage) post(keyEvent | (down ? 0x100 : 0) | usage, true);
  };
  function browserKeeps(event) {
    // Reload, the developer tools and the system's own shortcuts stay the browser's.
    return event.code === 'F5' || event.code === 'F12' || event.metaKey;
  }
  // Keys typed into the page's own panels (the online play's) are theirs, not the game's.
  function inPanel(event) {
    return event.target instanceof Element && event.target.closest('.panel') !== null;
  }
  function onKeyDown(event) {
    if (page.ended || inPanel(event)) return;
    page.played = true;
    startAudio();
    const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
    if (event.code === 'F11' || (enter && event.altKey)) {
      event.preventDefault();
      // A repeat of an Enter already held by the game stays the game's.
      if (!(event.repeat && sentDown.has(event.code))) {
        if (!event.repeat) toggleFullScreen();
        keptBack.add(event.code);
        return;
      }
    }
    const usage = usages[event.code];
    if (!usage || browserKeeps(event)) return;
    event.preventDefault();
    sentDown.add(event.code);
    const word = keyEvent | 0x100 | (event.repeat ? 0x200 : 0) | usage;
    if (event.repeat && page.matchShown) {
      // A match reads held keys once a frame: a repeat waits for the next one, and the page
      // wakes the game less often.
      page.events.push(word);
    } else {
      post(word, true);
    }
  }
  function onKeyUp(event) {
    if (page.ended || inPanel(event)) return;
    if (keptBack.delete(event.code)) {
      event.preventDefault();
      return;
    }
    const usage = usages[event.code];
    if (!usage || !sentDown.delete(event.code)) return;
    event.preventDefault();
    post(keyEvent | usage, true);
  }
  function allUp() {
    sentDown.clear();
    keptBack.clear();
    post(allKeysUp, true);
  }
  // Typing in a panel: what the game held is let go, as the keys' ends go to the panel.
  document.addEventListener('focusin', function (event) {
    if (inPanel(event)) allUp();
  });
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  window.addEventListener('blur', allUp);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      allUp();
    } else {
      post(canvasChanged, false);
    }
  });
  window.addEventListener('pointerdown', function (event) {
    startAudio();
    if (!inPanel(event)) canvas.focus();
  });

  // --- Audio: browsers allow it only after a gesture, so it starts at the first key.
  function startAudio() {
    if (page.audio !== null) return;
    page.audio = false;  // tried; stays false where the browser refuses
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      const audioContext = new Context({ latencyHint: 'interactive' });
      const node = audioContext.createScriptProcessor(2048, 0, 1);
      const analyser = audioContext.createAnalyser();
      analyser.fftSize = 8192;
      node.onaudioprocess = function (event) {
        const out = event.outputBuffer.getChannelData(0);
        const latency = audioContext.outputLatency || audioContext.baseLatency || 0;
        const lead = (event.playbackTime - audioContext.currentTime + latency) * 1000;
        const at = Module._zirkovad_audio_fill(out.length, audioContext.sampleRate, lead);
        if (at) {
          out.set(Module.HEAPF32.subarray(at >> 2, (at >> 2) + out.length));
        } else {
          out.fill(0);
        }
      };
      node.connect(analyser);
      analyser.connect(audioContext.destination);
      page.audio = { context: audioContext, analyser: analyser, node: node };
      page.audioWanted(page.audioOn);
    } catch (error) {
      console.warn('ZIRKOVAD: no sound:', error);
    }
  }
  page.audioRate = function () {
    return page.audio ? page.audio.context.sampleRate : 0;
  };
  // A running output costs the page a callback every few milliseconds: it sleeps while silent.
  page.audioWanted = function (wanted) {
    page.audioOn = wanted;
    if (!page.audio) return;
    const audioContext = page.audio.context;
    (wanted ? audioContext.resume() : audioContext.suspend()).catch(function () {});
  };

  // --- What the backend shows over the picture (paused, the volume), and the volume it keeps.
  const notice = document.getElementById('notice');
  page.notice = function (text) {
    notice.textContent = text;
    notice.hidden = text === '';
    notice.classList.toggle('long', text.includes('\n'));  // the help
  };
  // What the page keeps for the next visit, as text; '' when nothing can be read.
  page.stored = function (key) {
    try {
      return window.localStorage.getItem(key) || '';
    } catch (error) {
      return '';  // storage refused (private mode, a policy)
    }
  };
  page.store = function (key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (error) {
      // not kept, and the game plays on
    }
  };
  // A number as it was stored, or -1; the program decides whether it is a volume.
  page.storedVolume = function () {
    const value = page.stored('zirkovad.volume');
    return /^[0-9]{1,3}$/.test(value) ? Number(value) : -1;
  };
  page.storeVolume = function (percent) {
    page.store('zirkovad.volume', String(percent));
  };

  // --- Gamepads: the browser only tells their state when asked. Listening for them starts a
  // polling thread in the browser that costs more than the idle game, so the page listens only
  // once pads are switched on (the title's button), and from then on at every visit.
  const padsButton = document.getElementById('pads');
  function padsChange() {
    page.store('zirkovad.pads', 'on');
    post(padsChanged, true);
  }
  function listenForPads() {
    padsButton.hidden = true;
    if (page.padsOn) return;
    page.padsOn = true;
    window.addEventListener('gamepadconnected', padsChange);
    window.addEventListener('gamepaddisconnected', padsChange);
    post(padsChanged, true);  // pads plugged in before
  }
  padsButton.addEventListener('click', function () {
    page.store('zirkovad.pads', 'on');
    listenForPads();
    canvas.focus();
  });
  if (page.stored('zirkovad.pads') === 'on') {
    listenForPads();
  } else if (!window.matchMedia('(pointer: coarse)').matches) {
    padsButton.hidden = false;
  }
  const clampAxis = function (v) {
    return Math.max(-32768, Math.min(32767, Math.round((v || 0) * 32767)));
  };
  page.pads = function (heap, at, maxPads) {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    let count = 0;
    for (const pad of pads) {
      if (!pad || !pad.connected || count === maxPads) continue;
      let buttons = 0;
      for (let b = 0; b < Math.min(pad.buttons.length, 17); b++) {
        if (pad.buttons[b].pressed) buttons |= 1 << b;
      }
      const trigger = function (b) {
        return pad.buttons[b] ? Math.round(pad.buttons[b].value * 32767) : 0;
      };
      const words = [pad.index, buttons, clampAxis(pad.axes[0]), clampAxis(pad.axes[1]),
        clampAxis(pad.axes[2]), clampAxis(pad.axes[3]), trigger(6), trigger(7)];
      heap.set(words, at + count * words.length);
      count++;
    }
    return count;
  };

  // --- The end: the exit report on the page, and a way to play again.
  const report = document.getElementById('report');
  const reportLines = document.getElementById('report-lines');
  page.reportLine = function (text, colour) {
    const line = document.createElement('span');
    line.textContent = text + '\n';
    line.style.color = reportColours[colour & 15];
    reportLines.appendChild(line);
  };
  page.reportDone = function () {
    page.ended = true;
    page.matchRunning(false);
    page.hint('');
    page.status('');
    document.body.classList.remove('touch');
    document.getElementById('touch').hidden = true;
    // A normal quit reports nothing; the page still says that the game is over.
    if (!reportLines.firstChild) page.reportLine('ZIRKOVAD has ended.', 7);
    if (page.audio) page.audio.context.close().catch(function () {});
    canvas.hidden = true;
    report.hidden = false;
    const again = document.getElementById('again');
    again.addEventListener('click', function () {
      window.location.reload();
    });
    again.focus();
  };
  page.fail = function (text) {
    page.ended = true;
    canvas.hidden = true;
    page.hint('');
    const message = document.createElement('p');
    message.className = 'message';
    message.textContent = text;
    document.body.appendChild(message);
  };

  // The tank the computer plays (0: none): the touch controls show one set then.
  page.computerSeat = function (seat) {
    document.body.classList.toggle('one', seat !== 0);
    document.body.classList.toggle('computer-blue', seat === 1);
    document.body.classList.toggle('computer-green', seat === 2);
    layout();
  };

  // Browsers load WebAssembly only over HTTP: from a file the page says how to serve it.
  if (window.location.protocol === 'file:') {
    page.fail('ZIRKOVAD plays from a web server, not from a file: serve this folder, for example ' +
      'with "python3 -m http.server" in it, and open http://127.0.0.1:8000/');
    return;
  }
  // Kept for playing offline, and installable (sw.js).
  if ('serviceWorker' in navigator) {
    // A new build took over from the one this page came from: a page nobody has played yet
    // starts it at once, any other on its next visit.
    const updating = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (updating && !page.played && !page.ended) window.location.reload();
    });
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('ZIRKOVAD: not kept for offline play:', error);
    });
  }

  window.Module = {
    arguments: [window.location.search],
    // A crash inside the program ends it as the game's own report for one does.
    onAbort: function () {
      if (page.ended) return;
      page.reportLine('Error: (unexpected error)', 12);
      page.reportLine('Program ZIRKOVAD aborting...', 4);
      page.reportDone();
    },
  };
  const program = document.createElement('script');
  program.src = 'zirkovad.js';
  document.head.appendChild(program);
  canvas.focus();
})();
