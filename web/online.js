// Playing a friend over the internet: two pages linked by WebRTC data channels, met by copying an
// invitation (the host's offer) and an answer between the players, with no server of ours. The
// game's network play runs in the program (src/net/) over the channels this file keeps.
'use strict';

(function () {
  const page = window.zirkovadPage;
  const outageLimitMs = 31000;     // a little past the program's own limit for a silent friend
  const keepAliveMs = 1000;        // so that a quiet menu still shows the other is there
  const gatherTimeoutMs = 5000;    // servers that never answer do not hold up the invitation
  const maxCodeChars = 12000;      // far more than any offer; more is not ours
  const maxSdpChars = 16000;
  const maxMessageBytes = 256;     // the program's longest message (net::maxMessageBytes)
  const maxInbox = 4096;
  const iceKey = 'zirkovad.ice';
  const defaultIce = ['stun:stun.l.google.com:19302', 'stun:stun1.l.google.com:19302',
    'stun:stun.cloudflare.com:3478'];

  const online = {
    version: 0,           // the program's network protocol, once it runs
    hostSeed: [0, 0],     // the seed a hosted game starts from
    role: null,           // 'host' or 'join'
    seedWords: [0, 0],
    connection: null,
    fast: null,           // unordered, never repeated: keys and hashes
    sure: null,           // reliable and ordered: the rest
    state: 0,             // 0 none, 1 open, 2 gone (the program's LinkState)
    inbox: [],
    lastHeard: 0,
    sleeper: null,
    bytesSent: 0,
    bytesReceived: 0,
    dropped: 0,
    answerAppliedAt: 0,   // performance.now() of the pasted answer, for measurements
    openedAt: 0,
  };
  window.zirkovadOnline = online;

  // --- ICE servers: ?ice=... sets them (and ?ice=default the default list); they are kept.
  function parseIce(text) {
    const servers = [];
    for (const item of text.split(',')) {
      const m = /^(stun|turns?):(?:([^:@\s]+):([^@\s]+)@)?([A-Za-z0-9.\-[\]:]+?)(?::(\d{1,5}))?(\?transport=(?:udp|tcp))?$/.exec(item.trim());
      if (!m || (m[1] === 'stun' && m[2]) || (m[1] !== 'stun' && !m[2])) return null;
      const server = { urls: m[1] + ':' + m[4] + (m[5] ? ':' + m[5] : '') + (m[6] || '') };
      if (m[2]) {
        server.username = decodeURIComponent(m[2]);
        server.credential = decodeURIComponent(m[3]);
      }
      servers.push(server);
    }
    return servers.length ? servers : null;
  }
  let iceProblem = '';
  function readIceServers() {
    const address = new URL(window.location.href);
    const given = address.searchParams.get('ice');
    let stored = null;
    try {
      // TURN logins are secrets: they last only as long as the tab (session storage); what is
      // kept for later visits is the list without them, i.e. its STUN servers.
      if (given === 'default') {
        window.localStorage.removeItem(iceKey);
        window.sessionStorage.removeItem(iceKey);
      } else if (given !== null && parseIce(given)) {
        window.sessionStorage.setItem(iceKey, given);
        const lasting = given.split(',').filter(function (s) { return /^\s*stun:/.test(s); });
        if (lasting.length) window.localStorage.setItem(iceKey, lasting.join(','));
        else window.localStorage.removeItem(iceKey);
      }
      stored = window.sessionStorage.getItem(iceKey) || window.localStorage.getItem(iceKey);
    } catch (error) {
      stored = given;  // storage refused: this visit's setting only
    }
    if (given !== null) {
      if (given !== 'default' && !parseIce(given)) {
        iceProblem = 'The ice= setting is not a list of stun: and turn: servers; the list kept before is used.';
      }
      // A TURN password stays out of the address bar and the history.
      address.searchParams.delete('ice');
      window.history.replaceState(null, '', address.href);
    }
    return parseIce(stored || '') || parseIce(defaultIce.join(','));
  }
  const configuredIce = readIceServers();
  function iceServers() {
    return configuredIce;
  }
  function iceSummary(servers) {
    return servers.map(function (s) { return s.urls + (s.username ? ' (with a login)' : ''); }).join(', ');
  }

  // --- Invitations and answers: JSON, deflated, in URL-safe base64.
  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(plain.length);
    for (let i = 0; i < plain.length; i++) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }
  async function pipe(bytes, stream, limit) {
    const writer = stream.writable.getWriter();
    writer.write(bytes).catch(function () {});
    writer.close().catch(function () {});
    const reader = stream.readable.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > limit) {
        reader.cancel().catch(function () {});
        throw new Error('too long');
      }
      parts.push(value);
    }
    const out = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }
  async function encodeCode(record) {
    const json = new TextEncoder().encode(JSON.stringify(record));
    return toBase64Url(await pipe(json, new CompressionStream('deflate'), maxCodeChars * 4));
  }
  // The record, or a one-line reason it is not one of `kind`.
  async function decodeCode(text, kind) {
    const name = kind === 'invite' ? 'invitation' : 'answer';
    const damaged = kind === 'invite'
      ? 'This invitation is damaged or incomplete: ask your friend for a new one.'
      : 'This answer is damaged or incomplete: ask your friend to copy all of it again.';
    const code = text.replace(/\s+/g, '');
    if (code === '') return { error: 'Paste the ' + name + ' first.' };
    if (kind === 'answer' && code.includes('#join=')) {
      return { error: 'That is an invitation, not an answer: your friend opens it and sends back the answer it shows.' };
    }
    if (code.length > maxCodeChars || !/^[A-Za-z0-9_-]+$/.test(code)) return { error: damaged };
    let record;
    try {
      const json = await pipe(fromBase64Url(code), new DecompressionStream('deflate'), maxSdpChars * 2);
      record = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(json));
    } catch (error) {
      return { error: damaged };
    }
    if (!record || typeof record !== 'object') return { error: damaged };
    if (record.z !== kind) {
      return { error: kind === 'invite'
        ? 'This is an answer, not an invitation: it goes to the friend who invited you.'
        : 'This is an invitation, not an answer: your friend opens it and sends back the answer it shows.' };
    }
    if (record.v !== online.version) {
      return { error: 'This ' + name + ' comes from another version of ZIRKOVAD (network protocol ' +
        Number(record.v) + ', this one ' + online.version + '): both of you need the same version.' };
    }
    if (!plainSdp(record.sdp)) return { error: damaged };
    if (kind === 'invite' && !(Array.isArray(record.s) && record.s.length === 2 &&
        record.s.every(function (w) { return Number.isInteger(w) && w >= 0 && w <= 0xFFFFFFFF; }))) {
      return { error: damaged };
    }
    return { record: record };
  }
  // A session of data channels only, with the fingerprint that DTLS checks the other by.
  function plainSdp(sdp) {
    if (typeof sdp !== 'string' || sdp.length > maxSdpChars || !sdp.startsWith('v=0')) return false;
    const media = sdp.split(/\r?\n/).filter(function (l) { return l.startsWith('m='); });
    return media.length === 1 && /^m=application \d+ UDP\/DTLS\/SCTP webrtc-datachannel/.test(media[0]) &&
      /\na=fingerprint:sha-256 [0-9A-F:]{95}\r?\n/.test(sdp) && /\na=ice-ufrag:/.test(sdp);
  }

  // --- The link.
  function hasRelay(sdp) {
    return / typ relay /.test(sdp || '');
  }
  function gathered(connection) {
    return new Promise(function (resolve) {
      if (connection.iceGatheringState === 'complete') return resolve();
      const timer = setTimeout(resolve, gatherTimeoutMs);
      connection.addEventListener('icegatheringstatechange', function () {
        if (connection.iceGatheringState === 'complete') {
          clearTimeout(timer);
          resolve();
        }
      });
    });
  }
  function makeConnection() {
    const connection = new RTCPeerConnection({ iceServers: iceServers() });
    online.connection = connection;
    page.wake();  // the game hears at once that the other tank is to be the friend's
    // Negotiated channels open together with the association, with no message of their own.
    online.fast = connection.createDataChannel('keys', { negotiated: true, id: 0, ordered: false, maxRetransmits: 0 });
    online.sure = connection.createDataChannel('game', { negotiated: true, id: 1, ordered: true });
    for (const channel of [online.fast, online.sure]) {
      channel.binaryType = 'arraybuffer';
      channel.onopen = channelOpened;
      channel.onclose = function () { gone('closed'); };
      channel.onmessage = arrived;
    }
    connection.onconnectionstatechange = function () {
      const state = connection.connectionState;
      if (state === 'connecting') show('Connecting…');
      if (state === 'failed' || state === 'closed') {
        if (online.state === 0) {
          failed(hasRelay(connection.localDescription && connection.localDescription.sdp) ||
            hasRelay(connection.remoteDescription && connection.remoteDescription.sdp)
            ? 'No way between you was found, not even through the TURN server: is it reachable from both of you? See the README.'
            : 'No direct way between you was found; a TURN server is needed — see the README (Playing a friend online).');
        } else {
          gone('failed');
        }
      }
    };
    return connection;
  }
  function channelOpened() {
    if (online.state !== 0 || online.fast.readyState !== 'open' || online.sure.readyState !== 'open') return;
    online.state = 1;
    online.openedAt = performance.now();
    online.lastHeard = performance.now();
    useWorkerTimers();
    keepAlive();
    show('Connected. ' + (online.role === 'host' ? 'You play Blue' : 'You play Green') +
      '; the game joins as soon as yours is at the title.');
    console.log('zirkovad: linked ' + (online.openedAt - online.answerAppliedAt).toFixed(0) + ' ms after the answer');
  }
  function arrived(event) {
    online.lastHeard = performance.now();
    const bytes = new Uint8Array(event.data);
    if (bytes.length === 0) return;  // the other's keep-alive
    online.bytesReceived += bytes.length;
    // No message of the game is longer; and the program takes them in at every frame, so a
    // long queue is a flood, not a game.
    if (online.state !== 1 || bytes.length > maxMessageBytes || online.inbox.length >= maxInbox) {
      online.dropped++;
      return;
    }
    online.inbox.push(bytes);
    if (online.sleeper) online.sleeper();
  }
  function keepAlive() {
    if (online.state !== 1) return;
    // A silent friend is waited for by the program (the notice, then gone after its limit);
    // past that the link is let go here too.
    if (performance.now() - online.lastHeard > outageLimitMs) {
      gone('silent');
      return;
    }
    try {
      online.fast.send(new Uint8Array(0));
    } catch (error) {
      // closing: the channel's close says so
    }
    page.setTimer(keepAlive, keepAliveMs);
  }
  function gone(why) {
    if (online.state !== 1) {
      if (online.state === 0 && why === 'closed' && online.connection) failed('The link closed before it opened.');
      return;
    }
    online.state = 2;
    if (online.sleeper) online.sleeper();
    show('Your friend is gone' + (why === 'silent' ? ' (nothing heard for 30 s)' : '') +
      '. The game is back on one keyboard.', 'problem');
    endLink();
  }
  function endLink() {
    const connection = online.connection;
    online.connection = null;
    if (connection) {
      try {
        connection.close();
      } catch (error) {
        // closed already
      }
    }
    online.inbox = [];
    setTimeout(restoreTimers, 0);
    inviteButton.hidden = false;
    page.wake();
  }

  // --- What the program asks.
  online.ready = function (version, seedHigh, seedLow) {
    online.version = version;
    online.hostSeed = [seedHigh, seedLow];
    const match = /^#join=([A-Za-z0-9_-]+)$/.exec(window.location.hash);
    if (match) join(match[1]);
    else if (window.location.hash.startsWith('#join=')) {
      openPanel();
      show('This invitation is damaged or incomplete: ask your friend for a new one.', 'problem');
    }
  };
  online.linkState = function () { return online.state; };
  // From the invitation or the answer on, the other tank is the friend's: the game's opponent
  // chooser stays at a second player meanwhile.
  online.busy = function () { return online.connection !== null || online.state === 1; };
  online.silentMs = function () { return online.state === 1 ? performance.now() - online.lastHeard : 0; };
  online.isHost = function () { return online.role === 'host'; };
  online.seed = function () { return online.seedWords; };
  online.send = function (reliable, bytes) {
    if (online.state !== 1) return;
    try {
      (reliable ? online.sure : online.fast).send(bytes);
      online.bytesSent += bytes.length;
    } catch (error) {
      gone('closed');
    }
  };
  online.receive = function () {
    return online.inbox.length ? online.inbox.shift() : null;
  };
  online.waitForMessage = function (milliseconds, wakeUp) {
    let timer = 0;
    online.sleeper = function () {
      online.sleeper = null;
      page.clearTimer(timer);
      wakeUp();
    };
    if (online.inbox.length || online.state !== 1) return online.sleeper();
    timer = page.setTimer(online.sleeper, milliseconds);
  };
  online.close = function () {
    if (online.state === 1) {
      online.state = 2;
      endLink();
    }
  };
  // The program's word on the game: 1 joined, 2 gone, 3 desync, 4 alone again.
  online.gameState = function (state, text) {
    if (state === 1) {
      online.alone = false;
      online.left = false;
      show('Connected: you play ' + (online.role === 'host' ? 'Blue' : 'Green') +
        '. F1 on either side starts the match for both.', 'good');
      setTimeout(closePanel, 2500);
      page.canvas.focus();
    } else if (state === 3) {
      openPanel();
      show('The match was stopped: ' + text + '. Please report it (see the README).', 'problem');
    } else if (state === 4) {
      online.alone = true;  // the title is back and plays on one keyboard
      if (!online.left && !/gone/.test(fields.status.textContent)) {
        show('Your friend is gone. The game is back on one keyboard.', 'problem');
      }
      if (online.state !== 1) inviteButton.hidden = false;
    }
  };

  // --- Timers from a worker while linked: a hidden tab's own are held to one a second, which
  // would stall the friend's game.
  let worker = null;
  function useWorkerTimers() {
    if (worker) return;
    try {
      const source = 'const t = new Map();onmessage = function (e) { const [id, ms] = e.data;' +
        'if (ms < 0) { clearTimeout(t.get(id)); t.delete(id); return; }' +
        't.set(id, setTimeout(function () { t.delete(id); postMessage(id); }, ms)); };';
      worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    } catch (error) {
      return;  // the page's own timers, slowed when hidden
    }
    const callbacks = new Map();
    let next = 1e9;  // apart from setTimeout's numbers, which a late clearTimer may meet
    worker.onmessage = function (event) {
      const callback = callbacks.get(event.data);
      callbacks.delete(event.data);
      if (callback) callback();
    };
    page.setTimer = function (callback, milliseconds) {
      const id = next++;
      callbacks.set(id, callback);
      worker.postMessage([id, Math.max(0, milliseconds)]);
      return id;
    };
    page.clearTimer = function (id) {
      if (callbacks.delete(id)) worker.postMessage([id, -1]);
    };
    worker.callbacks = callbacks;
  }
  function restoreTimers() {
    if (!worker) return;
    const pending = Array.from(worker.callbacks.values());
    worker.terminate();
    worker = null;
    page.setTimer = function (callback, milliseconds) { return setTimeout(callback, milliseconds); };
    page.clearTimer = function (id) { clearTimeout(id); };
    for (const callback of pending) setTimeout(callback, 0);  // nothing is left waiting
  }

  // --- Meeting: the host invites, the friend answers.
  async function invite() {
    if (online.connection) return;
    online.role = 'host';
    online.state = 0;
    online.seedWords = online.hostSeed;
    openPanel('host');
    show('Making the invitation…');
    const connection = makeConnection();
    try {
      await connection.setLocalDescription(await connection.createOffer());
      await gathered(connection);
      const code = await encodeCode({ z: 'invite', v: online.version, s: online.seedWords,
        sdp: connection.localDescription.sdp });
      fields.link.value = window.location.origin + window.location.pathname + '#join=' + code;
      panel.dataset.step = 'host';
      show('Waiting for their answer…');
    } catch (error) {
      failed('Your browser could not make an invitation: ' + error.message);
    }
  }
  async function acceptAnswer() {
    const decoded = await decodeCode(fields.answer.value, 'answer');
    if (decoded.error) return show(decoded.error, 'problem');
    const connection = online.connection;
    if (!connection || connection.signalingState !== 'have-local-offer') {
      return show('This invitation was answered already: make a new one for another game.', 'problem');
    }
    try {
      online.answerAppliedAt = performance.now();
      await connection.setRemoteDescription({ type: 'answer', sdp: decoded.record.sdp });
      show('Connecting…');
    } catch (error) {
      show('This answer is damaged or incomplete: ask your friend to copy all of it again.', 'problem');
    }
  }
  async function join(code) {
    if (online.connection) return;
    online.role = 'join';
    online.state = 0;
    openPanel('join');
    const decoded = await decodeCode(code, 'invite');
    if (decoded.error) return failed(decoded.error);
    online.seedWords = decoded.record.s;
    show('Making your answer…');
    const connection = makeConnection();
    try {
      await connection.setRemoteDescription({ type: 'offer', sdp: decoded.record.sdp });
      await connection.setLocalDescription(await connection.createAnswer());
      await gathered(connection);
      fields.answerOut.value = await encodeCode({ z: 'answer', v: online.version,
        sdp: connection.localDescription.sdp });
      panel.dataset.step = 'join';
      show('Waiting for your friend to paste it…');
    } catch (error) {
      failed('This invitation is damaged or incomplete: ask your friend for a new one.');
    }
  }
  function failed(text) {
    show(text, 'problem');
    online.state = 0;
    endLink();
    online.role = null;
  }
  function leave() {
    if (online.state === 1) {
      online.state = 2;
      online.left = true;
      show('You left the online game. The game is back on one keyboard.');
      endLink();
    } else if (online.connection) {
      endLink();
      online.role = null;
      closePanel();
    } else {
      closePanel();
    }
  }

  // --- The panel, beside the picture, never in it.
  const panel = document.getElementById('online');
  const inviteButton = document.getElementById('online-open');
  const fields = {
    link: document.getElementById('online-link'),
    invitation: document.getElementById('online-invitation'),
    answer: document.getElementById('online-answer'),
    answerOut: document.getElementById('online-answer-out'),
    status: document.getElementById('online-status'),
    ice: document.getElementById('online-ice'),
  };
  function openPanel(step) {
    panel.dataset.step = step || panel.dataset.step || 'start';
    panel.hidden = false;
    inviteButton.hidden = true;
    fields.ice.textContent = 'STUN and TURN servers: ' + iceSummary(iceServers()) + '.';
    if (iceProblem) show(iceProblem, 'problem');
  }
  function closePanel() {
    panel.hidden = true;
    inviteButton.hidden = online.state === 1;
    page.canvas.focus();
  }
  function show(text, kind) {
    fields.status.textContent = text;
    fields.status.className = kind || '';
  }
  async function copy(field, button) {
    try {
      await navigator.clipboard.writeText(field.value);
    } catch (error) {
      field.select();
      document.execCommand('copy');
    }
    button.textContent = 'Copied';
    setTimeout(function () { button.textContent = 'Copy'; }, 1500);
  }
  inviteButton.addEventListener('click', function () {
    if (online.connection) openPanel();
    else openPanel('start');
  });
  document.getElementById('online-invite').addEventListener('click', invite);
  document.getElementById('online-connect').addEventListener('click', acceptAnswer);
  document.getElementById('online-copy-link').addEventListener('click', function (event) {
    copy(fields.link, event.target);
  });
  document.getElementById('online-have').addEventListener('click', function () {
    openPanel('paste');
    fields.invitation.focus();
  });
  document.getElementById('online-answer-it').addEventListener('click', function () {
    const text = fields.invitation.value.trim();
    const at = text.indexOf('#join=');
    join(at >= 0 ? text.slice(at + 6) : text);
  });
  document.getElementById('online-copy-answer').addEventListener('click', function (event) {
    copy(fields.answerOut, event.target);
  });
  document.getElementById('online-leave').addEventListener('click', leave);
  document.getElementById('online-close').addEventListener('click', closePanel);
  panel.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') closePanel();
  });
  if (window.zirkovadOnlineReady) online.ready.apply(null, window.zirkovadOnlineReady);
  // Closing the tab or leaving the page tells the friend at once, not after their timeout.
  window.addEventListener('pagehide', function () {
    online.close();
  });
  // Figures for tests and measurements: what the channels carried, as the browser counts it.
  online.figures = async function () {
    const figures = { sent: online.bytesSent, received: online.bytesReceived, wireSent: 0, wireReceived: 0, relay: false };
    if (!online.connection) return figures;
    const report = await online.connection.getStats();
    report.forEach(function (t) {
      const s = t.type === 'transport' && report.get(t.selectedCandidatePairId);
      if (!s) return;
      figures.wireSent = s.bytesSent;
      figures.wireReceived = s.bytesReceived;
      figures.roundTrip = s.currentRoundTripTime;
      const local = report.get(s.localCandidateId), remote = report.get(s.remoteCandidateId);
      figures.localType = local && local.candidateType;
      figures.remoteType = remote && remote.candidateType;
      figures.relay = figures.localType === 'relay' || figures.remoteType === 'relay';
    });
    return figures;
  };
})();
