// The page as a whole game in Debian's Chromium (headless): against the computer with the
// runner's frame hashes, the touch controls with several fingers, leaving a match, offline after
// one visit and installable, and the messages of a page that cannot start.
//   node --test page_test.mjs   with ZIRKOVAD_SITE (build-web/site) and ZIRKOVAD_RUNNER (a
//   native zirkovad-headless) set
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { runner, servedBrowser, site } from './fixture.mjs';
import { pagePicture, runnerFrameHashes, runnerScreens, serve, sleep, tap, waitForPicture } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const seed = 17418;

let screens;
const web = servedBrowser({ prepare: () => {
  screens = runnerScreens(runner, path.join(here, 'screens.script'), seed);
} });

async function openPage(query, viewport = { width: 1024, height: 768 }) {
  const page = await web.browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.hashes = [];
  page.on('console', (message) => {
    if (message.text().startsWith('hash ')) page.hashes.push(message.text().slice(5));
  });
  await page.goto(web.server.url + query);
  page.errors = errors;
  return page;
}

async function until(what, condition, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await sleep(50);
  }
}

// Which of `page`'s pictures differ from `before`: Blue's view (left) and Green's (right).
function viewsChanged(before, now) {
  const changed = { blue: false, green: false };
  for (let y = 0; y < 400; y++) {
    for (let x = 0; x < 640; x++) {
      const at = (y * 640 + x) * 4;
      if (before.readUInt32LE(at) !== now.readUInt32LE(at)) changed[x < 320 ? 'blue' : 'green'] = true;
    }
  }
  return changed;
}

test('against the computer the page plays the runner\'s match frame by frame; leaving it asks first', async () => {
  const frames = 150;
  const native = runnerFrameHashes(runner, 'wait 60\ntap F1\nwait 400\n', seed, ['--computer', 'green', '--level', 'hard']);
  const page = await openPage(`?seed=${seed}&computer=green&level=hard&hashes=1`);
  assert.equal(await waitForPicture(page, screens.title), 0, 'title');
  assert.deepEqual(page.hashes, [], 'hashes before the match');
  await tap(page, 'F1');
  await until(`${frames} frames`, () => page.hashes.length >= frames);
  assert.deepEqual(page.hashes.slice(0, frames), native.slice(0, frames));
  assert.deepEqual(page.errors, []);

  // A match is running: closing the page asks first.
  const asked = new Promise((resolve) => page.once('dialog', (dialog) => {
    resolve(dialog.type());
    dialog.accept();
  }));
  await page.close({ runBeforeUnload: true });
  assert.equal(await asked, 'beforeunload');
});

test('P pauses, - and = step the volume, H shows the help, O on the title chooses the computer, kept for the next visit', async () => {
  const page = await openPage(`?seed=${seed}&hashes=1`);
  assert.equal(await waitForPicture(page, screens.title), 0, 'title');
  const shown = () => page.evaluate(() => ({
    notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    status: document.getElementById('status').hidden ? '' : document.getElementById('status').textContent,
  }));
  assert.match((await shown()).status, /^Opponent: a second player/);
  for (const [key, notice] of [['Minus', / 90 %$/], ['Equal', / 100 %$/]]) {
    await tap(page, key);
    await sleep(100);
    assert.match((await shown()).notice, notice, key);
  }
  await sleep(1700);  // the volume's notice goes
  await tap(page, 'KeyH');
  await sleep(100);
  assert.match((await shown()).notice, /Pause or P/);
  await tap(page, 'KeyH');
  await sleep(100);
  assert.equal((await shown()).notice, '');
  await tap(page, 'KeyP');
  await sleep(100);
  assert.match((await shown()).notice, /Paused/i);
  await tap(page, 'KeyP');
  await sleep(100);
  assert.equal((await shown()).notice, '');

  // Second player, then the computer as Green at easy, normal and hard.
  for (const expected of ['Green, easy', 'Green, normal']) {
    await tap(page, 'KeyO');
    await sleep(100);
    assert.match((await shown()).status, new RegExp(`the computer plays ${expected}`));
  }
  assert.equal(await page.evaluate(() => localStorage.getItem('zirkovad.opponent')), 'green normal');
  assert.ok(await page.evaluate(() => document.body.classList.contains('computer-green')), 'the touch controls do not follow');
  assert.equal(await page.evaluate(() => localStorage.getItem('zirkovad.volume')), '100');

  // The next visit plays the computer chosen: the runner's match, and the other key set steers
  // the person's tank.
  page.hashes = [];
  await page.reload();
  assert.equal(await waitForPicture(page, screens.title), 0, 'title again');
  assert.match((await shown()).status, /the computer plays Green, normal/);
  await tap(page, 'F1');
  const native = runnerFrameHashes(runner, 'wait 60\ntap F1\nwait 200\n', seed, ['--computer', 'green']);
  await until('80 frames', () => page.hashes.length >= 80);
  assert.deepEqual(page.hashes.slice(0, 80), native.slice(0, 80));
  const before = await pagePicture(page);
  await page.keyboard.down('ArrowDown');
  await sleep(800);
  await page.keyboard.up('ArrowDown');
  assert.equal(viewsChanged(before, await pagePicture(page)).blue, true, 'Green\'s keys do not steer Blue');
  assert.deepEqual(page.errors, []);
  await page.evaluate(() => localStorage.clear());  // the other tests' pages start afresh
  await page.close();
});

test('online the other tank is the friend\'s: a computer chosen gives way from the invitation on, O chooses nothing until the link is left', async () => {
  const page = await openPage(`?seed=${seed}&hashes=1`);
  assert.equal(await waitForPicture(page, screens.title), 0, 'title');
  const shown = () => page.evaluate(() => ({
    notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    status: document.getElementById('status').hidden ? '' : document.getElementById('status').textContent,
    computerSeat: document.body.classList.contains('computer-green') ? 2 : document.body.classList.contains('computer-blue') ? 1 : 0,
  }));
  const invite = async () => {
    await page.$eval('#online-open', (e) => e.click());
    await page.$eval('#online-invite', (e) => e.click());
    await until('the invitation', () => page.$eval('#online-link', (e) => e.value !== ''));
    await page.focus('#screen');
  };
  const chooseOnce = async (status) => {
    await tap(page, 'KeyO');
    await until(`O: ${status}`, async () => status.test((await shown()).status), 3000);
  };
  await chooseOnce(/the computer plays Green, easy/);

  // The computer gives way at once on the title; what the player chose is kept for later visits.
  await invite();
  await until('the computer giving way', async () => /your friend, online/.test((await shown()).status), 3000);
  let seen = await shown();
  assert.match(seen.notice, /your friend plays the other tank,\s+not the computer/);
  assert.equal(seen.computerSeat, 0, 'the touch controls still play the computer');
  assert.equal(await page.evaluate(() => localStorage.getItem('zirkovad.opponent')), 'green easy');

  // O on the title says why and chooses nothing, as often as it is pressed.
  for (let i = 0; i < 2; i++) {
    await tap(page, 'KeyO');
    await sleep(150);
    seen = await shown();
    assert.match(seen.status, /^Opponent: your friend, online/, `O ${i + 1}`);
    assert.match(seen.notice, /leave the online game to play the computer/, `O ${i + 1}`);
    assert.equal(seen.computerSeat, 0, `O ${i + 1}`);
  }

  // Left, the chooser is the player's again; a new invitation takes the computer away again.
  await page.$eval('#online-open', (e) => e.click());
  await page.$eval('#online-leave', (e) => e.click());
  await page.focus('#screen');
  await chooseOnce(/the computer plays Green, easy/);
  await invite();
  await until('the computer giving way again', async () => /your friend, online/.test((await shown()).status), 3000);

  // A match now is one of two players at this keyboard, frame by frame as the runner's.
  await tap(page, 'F1');
  const native = runnerFrameHashes(runner, 'wait 60\ntap F1\nwait 200\n', seed);
  await until('80 frames', () => page.hashes.length >= 80);
  assert.deepEqual(page.hashes.slice(0, 80), native.slice(0, 80));
  assert.deepEqual(page.errors, []);
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

describe('touch controls', () => {
  const phone = (width, height) => ({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });

  // The controls shown, and how many of them lie over the picture.
  const controls = (page) => page.evaluate(() => {
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const shown = [...document.querySelectorAll('#touch [data-key]')].filter((e) => e.getClientRects().length > 0);
    const over = shown.filter((e) => {
      const r = e.getBoundingClientRect();
      return r.left < canvas.right && r.right > canvas.left && r.top < canvas.bottom && r.bottom > canvas.top;
    });
    const inside = shown.filter((e) => {
      const r = e.getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    });
    return { keys: shown.map((e) => e.dataset.key), over: over.map((e) => e.dataset.key),
      outside: shown.length - inside.length, canvasShare: (canvas.width * canvas.height) / (innerWidth * innerHeight) };
  });

  test('both players\' sets, or one against the computer, in landscape and portrait, never over the picture', async () => {
    const page = await openPage(`?seed=${seed}`, phone(844, 390));
    for (const [query, blue, green] of [['', true, true], ['&computer=green', true, false], ['&computer=blue', false, true]]) {
      if (query) await page.goto(`${web.server.url}?seed=${seed}${query}`);
      for (const [width, height] of [[844, 390], [390, 844], [1024, 768], [768, 1024]]) {
        await page.setViewport(phone(width, height));
        await sleep(150);
        const c = await controls(page);
        const what = `${width}x${height}${query}`;
        assert.deepEqual(c.over, [], `${what}: controls over the picture`);
        assert.equal(c.outside, 0, `${what}: controls off the screen`);
        for (const key of ['F1', 'F2', 'F3', 'Escape', 'F10', 'Pause', 'NumpadSubtract', 'NumpadAdd', 'F11']) {
          assert.ok(c.keys.includes(key), `${what}: no ${key}`);
        }
        assert.equal(c.keys.includes('KeyW'), blue, `${what}: Blue's keys`);
        assert.equal(c.keys.includes('ArrowUp'), green, `${what}: Green's keys`);
        assert.ok(c.keys.includes('ControlLeft') === blue && c.keys.includes('Enter') === green, `${what}: fire`);
        assert.ok(c.canvasShare > 0.3, `${what}: the picture has only ${(c.canvasShare * 100).toFixed(0)} % of the screen`);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('F1 starts the match; KeyW held moves Blue, two fingers move both; lifted, nothing moves', async () => {
    const page = await openPage(`?seed=${seed}`, phone(844, 390));
    assert.equal(await waitForPicture(page, screens.title), 0, 'title');
    const f1 = await page.$('#touch [data-key="F1"]');
    await f1.tap();
    assert.equal(await waitForPicture(page, screens.play), 0, 'the F1 control did not start the match');

    const cdp = await page.createCDPSession();
    const centre = (code) => page.$eval(`#touch [data-key="${code}"]`, (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const up = await centre('KeyW'), down = await centre('ArrowDown');
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });

    let before = await pagePicture(page);
    await touch('touchStart', [{ ...up, id: 1 }]);
    await sleep(800);
    let now = await pagePicture(page);
    assert.deepEqual(viewsChanged(before, now), { blue: true, green: false }, 'KeyW held');

    // A second finger while the first stays: Green digs down, Blue goes on.
    before = now;
    await touch('touchStart', [{ ...up, id: 1 }, { ...down, id: 2 }]);
    await sleep(800);
    now = await pagePicture(page);
    assert.deepEqual(viewsChanged(before, now), { blue: true, green: true }, 'two fingers');
    assert.equal(await page.$$eval('#touch .held', (held) => held.length), 2);

    await touch('touchEnd', []);
    await sleep(300);
    before = await pagePicture(page);
    await sleep(600);
    assert.deepEqual(viewsChanged(before, await pagePicture(page)), { blue: false, green: false }, 'lifted');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('loaded once, the page is installable and plays again with the network cut off', async () => {
  const own = await serve(site);  // this server goes away
  try {
    const page = await web.browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(`${own.url}?seed=${seed}`);
    assert.equal(await waitForPicture(page, screens.title), 0, 'title');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    const build = /cachePrefix \+ '([0-9a-f]{16})'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
    const caches = await page.evaluate(() => caches.keys());
    assert.deepEqual(caches, [`zirkovad ${own.url} ${build}`], 'one cache, named by the build');

    const cdp = await page.createCDPSession();
    const { installabilityErrors: errors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(errors, [], 'not installable');

    await own.close();  // the network is cut off
    await page.reload();
    assert.equal(await waitForPicture(page, screens.title), 0, 'the title offline');
    await tap(page, 'F1');
    assert.equal(await waitForPicture(page, screens.play), 0, 'a match offline');
    assert.equal(await page.evaluate(() => fetch('missing.txt').then(() => 'answered', () => 'no network')), 'no network');
    await page.close();
  } finally {
    await own.close();
  }
});

test('a page that cannot start says why in one line: from a file, or a long bad value cut short', async () => {
  const page = await web.browser.newPage();
  await page.goto('file://' + path.join(site, 'index.html'));
  const message = () => page.waitForSelector('p.message', { timeout: 10000 }).then((m) => m.evaluate((e) => e.textContent));
  assert.match(await message(), /from a web server, not from a file: serve this folder/);
  assert.equal(await page.$$eval('p.message', (m) => m.length), 1);

  await page.goto(`${web.server.url}?seed=${'7'.repeat(60000)}`);
  const text = await message();
  assert.equal(text, `The address is not one ZIRKOVAD can start with: seed="${'7'.repeat(40)}"...: not a whole number from 0 to 2^64-1`);
  await page.close();
});
