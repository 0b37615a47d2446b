// Two pages play each other over WebRTC through two NAT routers (see web_online.sh, which sets
// up the namespaces and runs this): the invitation and the answer are copied between the pages
// as players would; a whole match gives the same frame hashes on both sides.
//   ZIRKOVAD_ONLINE_FIGURES=1 also prints what the measurements take from each match.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { sleep, tap } from './support.mjs';

const id = process.env.ZIRKOVAD_ONLINE_ID;
const ctl = process.env.ZIRKOVAD_ONLINE_CTL;
const site = 'http://127.0.0.1:8000/';
// The test's own STUN and TURN server, set as a player sets theirs.
const ice = 'stun:198.51.100.1:3478,turn:zk:test@198.51.100.1:3478';
const seed = 17418;  // Blue and Green meet in a straight line: three quick rounds
const figures = process.env.ZIRKOVAD_ONLINE_FIGURES === '1';

function network(...what) {
  execFileSync('bash', [ctl, '--ctl', id, ...what], { stdio: 'inherit' });
}

const flags = ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-features=WebRtcHideLocalIpsWithMdns'];
const browsers = [];
after(async () => {
  for (const browser of browsers) await browser.close().catch(() => {});
});

// A side: its Chromium inside its LAN, one page, its console kept.
async function side(name, wrapper, query) {
  const browser = await puppeteer.launch({ executablePath: wrapper, pipe: true, headless: true,
    args: [...flags], defaultViewport: { width: 1024, height: 768 } });
  browsers.push(browser);
  const page = (await browser.pages())[0];
  const s = { name, browser, page, lines: [], errors: [] };
  page.on('console', (message) => s.lines.push(message.text()));
  page.on('pageerror', (error) => s.errors.push(error.message));
  await page.goto(site + query);
  return s;
}
async function closeSide(s) {
  const at = browsers.indexOf(s.browser);
  if (at >= 0) browsers.splice(at, 1);
  await s.browser.close().catch(() => {});
}

const hashes = (s) => s.lines.filter((l) => l.startsWith('hash '));
const status = (s) => s.page.$eval('#online-status', (e) => e.textContent);
async function until(what, check, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await sleep(100);
  }
}
const click = (s, selector) => s.page.$eval(selector, (e) => e.click());

// The host invites, the friend opens the link, the host pastes the answer: both linked and
// their games joined.
async function meet(hostQuery = '') {
  const host = await side('host', process.env.ZIRKOVAD_CHROMIUM_A, `?seed=${seed}&hashes=1&ice=${ice}${hostQuery}`);
  await until('the page', () => host.page.evaluate(() => window.zirkovadOnline && zirkovadOnline.version > 0));
  await click(host, '#online-open');
  await click(host, '#online-invite');
  const link = await until('the invitation', () => host.page.$eval('#online-link', (e) => e.value));
  assert.match(link, /^http:\/\/127\.0\.0\.1:8000\/#join=[A-Za-z0-9_-]+$/);
  // The friend's first visit: the link carries the invitation, the address the TURN server.
  const friend = await side('friend', process.env.ZIRKOVAD_CHROMIUM_B, `?hashes=1&ice=${ice}${link.slice(link.indexOf('#'))}`);
  const answer = await until('the answer', () => friend.page.$eval('#online-answer-out', (e) => e.value));
  await host.page.$eval('#online-answer', (e, text) => { e.value = text; }, answer);
  await click(host, '#online-connect');
  for (const s of [host, friend]) {
    await until(`${s.name} joined`, async () => /^Connected: you play/.test(await status(s)));
  }
  host.linkedAfter = await until('the link time', () => {
    const line = host.lines.find((l) => l.startsWith('zirkovad: linked '));
    return line && Number(/linked (\d+) ms/.exec(line)[1]);
  });
  return { host, friend };
}

const keys = { host: ['KeyX', 'ControlLeft'], friend: ['ArrowUp', 'Enter'] };
async function hold(s, down) {
  for (const key of keys[s.name]) await (down ? s.page.keyboard.down(key) : s.page.keyboard.up(key));
}

// F1 on the friend's side starts both; each holds its tank's keys (Blue down and firing, Green
// up and firing) until the match is over; a key after the World's picture, both at the title.
async function playMatch(host, friend, during) {
  await friend.page.focus('#screen');
  await host.page.focus('#screen');
  await friend.page.keyboard.press('F1');
  await until('the first frame', () => hashes(host).length > 0 && hashes(friend).length > 0);
  await hold(host, true);
  await hold(friend, true);
  if (during) await during();
  // In the third round, a key now and then on both sides: the World's picture after the match
  // waits for one (and a match takes none but the players' own).
  await until('the third round', () => rounds(host) === 3, 150);
  await until('the match\'s end', async () => {
    for (const s of [host, friend]) await s.page.keyboard.press('Space');
    return host.lines.some(isFigures) && friend.lines.some(isFigures);
  }, 120);
  await hold(host, false);
  await hold(friend, false);
}
const isFigures = (l) => l.startsWith('zirkovad: net:');
const stallMs = (s) => Number(/stalls \d+ \((\d+) ms\)/.exec(s.lines.find(isFigures))[1]);
const rounds = (s) => new Set(hashes(s).map((l) => l.split(' ')[1])).size;

function sameMatch(host, friend) {
  const a = hashes(host), b = hashes(friend);
  assert.ok(a.length > 100, `only ${a.length} frames confirmed`);
  assert.ok(rounds(host) >= 3, `${rounds(host)} rounds: not a whole match`);
  assert.deepEqual(b, a, 'the two sides\' frame hashes differ');
  assert.deepEqual(host.errors.concat(friend.errors), []);
}

async function pairType(s) {
  return s.page.evaluate(async () => (await zirkovadOnline.figures()).localType);
}

function report(what, host, friend, extra = {}) {
  if (!figures) return;
  console.log(JSON.stringify({ what, linkedAfterMs: host.linkedAfter, frames: hashes(host).length,
    host: host.lines.find(isFigures), friend: friend.lines.find(isFigures), ...extra }));
}

test('behind two home routers: a direct link, a whole match, the same hashes; a hidden tab keeps its pace', async () => {
  network('cone');
  network('wire', '0', '0');
  const { host, friend } = await meet();
  let hiddenRate = 0;
  await playMatch(host, friend, async () => {
    await sleep(3000);
    // The friend looks at another tab for a while: its game goes on at full pace.
    const other = await friend.browser.newPage();
    await other.bringToFront();
    assert.ok(await friend.page.evaluate(() => document.hidden));
    const before = hashes(host).length;
    await sleep(4000);
    hiddenRate = (hashes(host).length - before) / 4;
    await friend.page.bringToFront();
    await other.close();
    await friend.page.focus('#screen');
    await hold(friend, true);
  });
  sameMatch(host, friend);
  // A hidden tab held to a frame a second would have kept the host waiting seconds.
  assert.ok(stallMs(host) < 1000, `the host waited ${stallMs(host)} ms for the friend`);
  // The relay's pair may be the first to answer; the direct one takes over once found.
  await until('a direct pair', async () => await pairType(host) !== 'relay', 10).catch(() => {});
  assert.notEqual(await pairType(host), 'relay', 'two cone routers should link directly');
  report('cone', host, friend, { hiddenRate, wire: await host.page.evaluate(() => zirkovadOnline.figures()) });
  await closeSide(host);
  await closeSide(friend);
});

test('one router\'s mapping symmetric: the TURN relay carries a whole match', async () => {
  network('symmetric');
  try {
    const { host, friend } = await meet();
    assert.equal(await pairType(host) === 'relay' || await pairType(friend) === 'relay', true,
      'no relay between a symmetric and a cone router');
    await playMatch(host, friend);
    sameMatch(host, friend);
    report('symmetric', host, friend, { wire: await host.page.evaluate(() => zirkovadOnline.figures()) });
    await closeSide(host);
    await closeSide(friend);
  } finally {
    network('cone');
  }
});

test('150 ms round trip and 5 % loss each way: the same hashes, no stall', async () => {
  network('wire', '75', '5');
  try {
    const { host, friend } = await meet();
    const { roundTrip } = await host.page.evaluate(() => zirkovadOnline.figures());
    assert.ok(roundTrip >= 0.14, `a round trip of ${roundTrip} s, not through the delaying wire`);
    await playMatch(host, friend);
    sameMatch(host, friend);
    for (const s of [host, friend]) {
      assert.ok(stallMs(s) < 500, `${s.name} waited ${stallMs(s)} ms for the other`);
    }
    report('wire 75+5', host, friend);
    await closeSide(host);
    await closeSide(friend);
  } finally {
    network('wire', '0', '0');
  }
});

test('a pause on one side stops both and the other side goes on; ESC on one side ends the match on both', async () => {
  const { host, friend } = await meet();
  await friend.page.focus('#screen');
  await host.page.focus('#screen');
  await friend.page.keyboard.press('F1');
  await until('the first frames', () => hashes(host).length > 30 && hashes(friend).length > 30);
  const notice = (s) => s.page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
  await host.page.keyboard.press('Pause');
  for (const s of [host, friend]) await until(`${s.name}'s pause notice`, () => notice(s), 5);
  await sleep(300);
  const standing = [hashes(host).length, hashes(friend).length];
  await sleep(1500);
  assert.deepEqual([hashes(host).length, hashes(friend).length], standing, 'a side went on while paused');
  await friend.page.keyboard.press('Pause');
  for (const s of [host, friend]) await until(`${s.name} going on`, async () => (await notice(s)) === '', 5);
  await until('frames again', () => hashes(host).length > standing[0] + 10 && hashes(friend).length > standing[1] + 10);
  await tap(friend.page, 'Escape');  // held a tick at least: a match reads keys once a frame
  await until('the match\'s end on both', async () => {
    for (const s of [host, friend]) await s.page.keyboard.press('Space');  // past the World's picture
    return host.lines.some(isFigures) && friend.lines.some(isFigures);
  }, 30);
  assert.equal(rounds(host), 1, 'ESC did not end the match in its first round');
  assert.deepEqual(hashes(friend), hashes(host));
  await closeSide(host);
  await closeSide(friend);
});

test('the friend\'s tab closed mid-match: a notice, then the title, playable alone; meanwhile O on the title chose nothing', async () => {
  // The host's address chose the computer: online it gives way, and O says why.
  const { host, friend } = await meet('&computer=green');
  const top = () => host.page.$eval('#status', (e) => (e.hidden ? '' : e.textContent));
  await until('the host\'s title line', async () => /^Opponent: your friend, online/.test(await top()));
  await host.page.focus('#screen');
  await tap(host.page, 'KeyO');
  await sleep(150);
  assert.match(await host.page.$eval('#notice', (e) => e.textContent), /leave the online game to play the computer/);
  assert.match(await top(), /^Opponent: your friend, online/);
  await friend.page.focus('#screen');
  await friend.page.keyboard.press('F1');
  await until('the first frames', () => hashes(host).length > 40);
  // Closed as a person closes it: the page is asked first (and says yes), then goes.
  friend.page.on('dialog', (dialog) => dialog.accept().catch(() => {}));
  await friend.page.close({ runBeforeUnload: true });
  const closedAt = Date.now();
  await until('the notice', () => host.lines.some((l) => l.startsWith('zirkovad: the other player is gone')), 8);
  const noticed = Date.now() - closedAt;
  assert.ok(noticed < 6000, `noticed after ${noticed} ms`);
  assert.match(await status(host), /Your friend is gone/);
  await until('the title, alone', () => host.page.evaluate(() => zirkovadOnline.alone === true), 15);
  // Alone again, the chooser is the player's.
  await host.page.focus('#screen');
  await tap(host.page, 'KeyO');
  await until('O choosing again', async () => /the computer plays Green, easy/.test(await top()), 5);
  await closeSide(friend);
  report('closed', host, friend, { noticedMs: noticed });
  await closeSide(host);
});

// Measurements, only when asked for (ZIRKOVAD_ONLINE_MEASURE="0 100 300", round trips in ms):
// at each round trip, 25 s of a match in which both players steer and fire in changing patterns,
// then ESC; and the host's renderer CPU in a local match against an online one.
const measured = (process.env.ZIRKOVAD_ONLINE_MEASURE || '').split(' ').filter(Boolean).map(Number);
async function rendererSeconds(s) {
  const cdp = await s.browser.target().createCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return processInfo.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
}
// Keys that change every 0.4 s: steering one way and another, fire on and off.
async function wander(s, seconds) {
  const [move, other, fire] = s.name === 'host' ? ['KeyX', 'KeyD', 'ControlLeft'] : ['ArrowUp', 'ArrowLeft', 'Enter'];
  for (let i = 0; i < seconds / 0.4; i++) {
    await s.page.keyboard.down(i % 3 === 0 ? other : move);
    if (i % 2 === 0) await s.page.keyboard.down(fire);
    await sleep(400);
    await s.page.keyboard.up(other);
    await s.page.keyboard.up(move);
    await s.page.keyboard.up(fire);
  }
}
async function keyToPicture(s) {
  await s.page.evaluate(() => {
    window.latencies = [];
    let pressedAt = 0;
    window.addEventListener('keydown', (e) => { if (!e.repeat) pressedAt = e.timeStamp; }, true);
    const put = zirkovadPage.put;
    zirkovadPage.put = function (...args) {
      if (pressedAt) {
        window.latencies.push(performance.now() - pressedAt);
        pressedAt = 0;
      }
      return put.apply(this, args);
    };
  });
}
for (const roundTrip of measured) {
  test(`figures at ${roundTrip} ms round trip`, async () => {
    network('wire', String(roundTrip / 2), '0');
    try {
      const { host, friend } = await meet();
      const local = {};
      await keyToPicture(host);
      await friend.page.focus('#screen');
      await host.page.focus('#screen');
      await friend.page.keyboard.press('F1');
      await until('the first frames', () => hashes(host).length > 20);
      const cpu0 = await rendererSeconds(host), wire0 = await host.page.evaluate(() => zirkovadOnline.figures());
      const t0 = Date.now();
      await Promise.all([wander(host, 20), wander(friend, 20)]);
      const seconds = (Date.now() - t0) / 1000;
      const cpu1 = await rendererSeconds(host), wire1 = await host.page.evaluate(() => zirkovadOnline.figures());
      await host.page.evaluate(() => { window.latencies = []; });
      for (let i = 0; i < 16; i++) {
        await host.page.keyboard.down(i % 2 ? 'KeyD' : 'KeyA');
        await sleep(150);
        await host.page.keyboard.up(i % 2 ? 'KeyD' : 'KeyA');
        await sleep(250);
      }
      const latencies = (await host.page.evaluate(() => window.latencies)).sort((a, b) => a - b);
      await tap(host.page, 'Escape');
      await until('the figures', async () => {
        for (const s of [host, friend]) await s.page.keyboard.press('Space');
        return host.lines.some(isFigures) && friend.lines.some(isFigures);
      }, 30);
      assert.deepEqual(hashes(friend), hashes(host));
      await closeSide(friend);
      // The same page alone: a local match with the host's keys alike.
      await until('the title, alone', () => host.page.evaluate(() => zirkovadOnline.alone === true), 15);
      await host.page.focus('#screen');
      await host.page.keyboard.press('F1');
      await sleep(3000);
      const c0 = await rendererSeconds(host), l0 = Date.now();
      await wander(host, 20);
      local.cpu = (100 * ((await rendererSeconds(host)) - c0)) / ((Date.now() - l0) / 1000);
      await tap(host.page, 'Escape');
      console.log(JSON.stringify({ roundTrip, linkedAfterMs: host.linkedAfter, measuredRoundTrip: wire1.roundTrip,
        host: host.lines.find(isFigures), friend: friend.lines.find(isFigures),
        wireBytesPerSecond: { sent: (wire1.wireSent - wire0.wireSent) / seconds, received: (wire1.wireReceived - wire0.wireReceived) / seconds },
        payloadBytesPerSecond: { sent: (wire1.sent - wire0.sent) / seconds, received: (wire1.received - wire0.received) / seconds },
        onlineRendererCpu: (100 * (cpu1 - cpu0)) / seconds, localRendererCpu: local.cpu,
        keyToPictureMs: { median: latencies[latencies.length >> 1], max: latencies[latencies.length - 1], n: latencies.length } }));
      await closeSide(host);
    } finally {
      network('wire', '0', '0');
    }
  });
}
