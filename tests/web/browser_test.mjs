// The page played in Debian's Chromium: the same screens as the headless runner, keys by
// position, focus loss, resizing, the speaker in the audio graph, and the exit report.
//   node --test browser_test.mjs   with ZIRKOVAD_SITE (build-web/site) and ZIRKOVAD_RUNNER (a
//   native zirkovad-headless) set
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { runner, servedBrowser } from './fixture.mjs';
import { tap, pagePicture, runnerScreens, sleep, waitForPicture } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const seed = 17418;

let screens;
const web = servedBrowser({ prepare: () => {
  screens = runnerScreens(runner, path.join(here, 'screens.script'), seed);
} });

async function openPage(query, width = 1024, height = 768, ratio = 1) {
  const page = await web.browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(web.server.url + query);
  page.errors = errors;
  return page;
}

// How the canvas sits on the page, and how it holds the picture: every pixel within the colours
// of the source pixels it reads (nothing stale), and most of those at an edge between source
// pixels still exactly one of them (sharp, not smoothed).
function canvasState() {
  const canvas = document.getElementById('screen');
  const box = canvas.getBoundingClientRect();
  const w = canvas.width, h = canvas.height;
  const shown = canvas.getContext('2d').getImageData(0, 0, w, h).data;
  const at = Module._zirkovad_picture();
  const source = Module.HEAPU8.subarray(at, at + 640 * 400 * 4);
  let outside = 0, edges = 0, exact = 0;
  for (let y = 0; y < h; y++) {
    const sy = ((y + 0.5) * 400) / h - 0.5;
    const y0 = Math.max(0, Math.floor(sy - 0.5)), y1 = Math.min(399, Math.ceil(sy + 0.5));
    for (let x = 0; x < w; x++) {
      const sx = ((x + 0.5) * 640) / w - 0.5;
      const x0 = Math.max(0, Math.floor(sx - 0.5)), x1 = Math.min(639, Math.ceil(sx + 0.5));
      const p = (y * w + x) * 4;
      let uniform = true, equalsOne = false, within = true;
      for (let c = 0; c < 3; c++) {
        let lo = 255, hi = 0;
        for (let yy = y0; yy <= y1; yy++) {
          for (let xx = x0; xx <= x1; xx++) {
            const v = source[(yy * 640 + xx) * 4 + c];
            lo = Math.min(lo, v);
            hi = Math.max(hi, v);
          }
        }
        if (lo !== hi) uniform = false;
        if (shown[p + c] < lo || shown[p + c] > hi) within = false;
      }
      for (let yy = y0; yy <= y1 && !equalsOne; yy++) {
        for (let xx = x0; xx <= x1 && !equalsOne; xx++) {
          const q = (yy * 640 + xx) * 4;
          equalsOne = shown[p] === source[q] && shown[p + 1] === source[q + 1] && shown[p + 2] === source[q + 2];
        }
      }
      if (!within) outside++;
      if (!uniform) {
        edges++;
        if (equalsOne) exact++;
      }
    }
  }
  return {
    width: w, height: h, ratio: window.devicePixelRatio,
    left: box.left, top: box.top, cssWidth: box.width, cssHeight: box.height,
    pageWidth: window.innerWidth, pageHeight: window.innerHeight,
    outside, sharpShare: edges ? exact / edges : 1,
  };
}

// The line shown over the picture, or '' when none is.
const notice = (page) => page.evaluate(() => {
  const element = document.getElementById('notice');
  return element.hidden ? '' : element.textContent;
});

async function expectSharpCanvas(page, what) {
  const s = await page.evaluate(canvasState);
  assert.ok(Math.abs(s.width * 3 - s.height * 4) <= 4, `${what}: ${s.width}x${s.height} is not 4:3`);
  assert.ok(s.width === Math.min(Math.round(s.pageWidth * s.ratio), Math.floor((Math.round(s.pageHeight * s.ratio) * 4) / 3)) ||
    s.height === Math.round(s.pageHeight * s.ratio), `${what}: the canvas does not fill the page`);
  assert.ok(Math.abs(s.cssWidth * s.ratio - s.width) < 0.5, `${what}: canvas pixels are not device pixels`);
  assert.ok(Math.abs(s.left * 2 + s.cssWidth - s.pageWidth) <= 1, `${what}: not centred across`);
  assert.ok(Math.abs(s.top * 2 + s.cssHeight - s.pageHeight) <= 1, `${what}: not centred down`);
  assert.equal(s.outside, 0, `${what}: ${s.outside} pixels show what the picture does not`);
  assert.ok(s.sharpShare > 0.6, `${what}: only ${(s.sharpShare * 100).toFixed(0)} % of edge pixels are sharp`);
  if (process.env.ZIRKOVAD_VERBOSE) console.log(what, s);
  return s;
}

describe('the page with a fixed seed', () => {
  let page;
  before(async () => {
    page = await openPage(`?seed=${seed}`);
  });
  after(async () => page?.close());

  test('shows the runner\'s screens: title, instructions, both information pages, play', async () => {
    assert.equal(await waitForPicture(page, screens.title), 0, 'title');
    await expectSharpCanvas(page, 'title');
    for (const [key, name] of [['F2', 'instructions'], ['F3', 'information1'], ['Space', 'information2']]) {
      await tap(page, key);
      assert.equal(await waitForPicture(page, screens[name]), 0, name);
    }
    await tap(page, 'Escape');
    await tap(page, 'F1');
    assert.equal(await waitForPicture(page, screens.play), 0, 'play screen');
    await expectSharpCanvas(page, 'play screen');
  });

  test('resizing keeps the picture at 4:3, sharp and whole', async () => {
    for (const [width, height, ratio] of [[900, 500, 1], [700, 1000, 1], [800, 600, 2], [1001, 777, 1.5]]) {
      await page.setViewport({ width, height, deviceScaleFactor: ratio });
      await sleep(300);
      await expectSharpCanvas(page, `${width}x${height} at ${ratio}`);
    }
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
  });

  test('both players hold keys and fire; the shot sounds at 5000 Hz', async () => {
    const before = await pagePicture(page);
    // Blue digs down and Green up, both at once, then both fire.
    await page.keyboard.down('KeyX');
    await page.keyboard.down('ArrowUp');
    await sleep(1500);
    const dug = await pagePicture(page);
    assert.notDeepEqual(dug, before, 'holding both players\' keys moved nothing');
    await page.keyboard.up('KeyX');
    await page.keyboard.up('ArrowUp');
    await page.evaluate(() => {
      // A shot's tone lasts a third of a tick: short windows of the page's own analyser, and
      // how far 5000 Hz stands out of the band around it in the best of them.
      const { analyser } = zirkovadPage.audio;
      analyser.fftSize = 1024;
      analyser.smoothingTimeConstant = 0;  // else each look blends the tone with what came before
      const bins = new Float32Array(analyser.frequencyBinCount);
      const hz = analyser.context.sampleRate / analyser.fftSize;
      const at = Math.round(5000 / hz);
      window.standsOut = -Infinity;
      window.listening = true;
      const listen = () => {
        analyser.getFloatFrequencyData(bins);
        const tone = Math.max(bins[at - 1], bins[at], bins[at + 1]);
        const around = [...bins.slice(Math.round(3000 / hz), Math.round(4200 / hz)),
          ...bins.slice(Math.round(5800 / hz), Math.round(7000 / hz))].sort((a, b) => a - b);
        const by = tone - around[around.length >> 1];
        if (Number.isFinite(by)) window.standsOut = Math.max(window.standsOut, by);  // not silence
        if (window.listening) setTimeout(listen, 4);
      };
      listen();
    });
    await page.keyboard.down('ControlLeft');
    await page.keyboard.down('Enter');
    await sleep(1500);
    await page.keyboard.up('ControlLeft');
    await page.keyboard.up('Enter');
    const standsOut = await page.evaluate(() => {
      window.listening = false;
      return window.standsOut;
    });
    assert.ok(standsOut > 20, `5000 Hz stands out by only ${standsOut.toFixed(1)} dB`);
  });

  test('focus lost or the tab hidden mid-match leaves no key held', async () => {
    await page.keyboard.down('KeyW');  // Blue drives up...
    await sleep(400);
    const moving = await pagePicture(page);
    await sleep(400);
    assert.notDeepEqual(await pagePicture(page), moving, 'the held key does not move Blue');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));  // ...and the window goes
    await sleep(300);
    const stopped = await pagePicture(page);
    await sleep(600);
    assert.deepEqual(await pagePicture(page), stopped, 'Blue still moves after the focus went');
    await page.keyboard.up('KeyW');

    // The same when the tab is hidden; shown again, the canvas is whole.
    await page.keyboard.down('KeyS');
    await sleep(400);
    const other = await web.browser.newPage();
    await other.bringToFront();
    assert.ok(await page.evaluate(() => document.hidden));
    await sleep(500);
    await page.bringToFront();
    await sleep(300);
    const back = await pagePicture(page);
    await sleep(600);
    assert.deepEqual(await pagePicture(page), back, 'Blue still moves after the tab was hidden');
    await expectSharpCanvas(page, 'shown again');
    await page.keyboard.up('KeyS');
    await other.close();
  });

  test('focus loss and the Pause key pause a match: the clock stands, then goes on without a jump', async () => {
    // The tab hidden a moment ago paused the match; any key goes on.
    assert.match(await notice(page), /press a key/);
    await tap(page, 'ShiftLeft');
    await sleep(200);
    assert.equal(await notice(page), '');

    const pcMicros = () => page.evaluate(() => Module._zirkovad_pc_micros());
    await tap(page, 'Pause');
    await sleep(200);
    assert.match(await notice(page), /press Pause/);
    const stoppedAt = await pcMicros();
    const still = await pagePicture(page);
    await page.keyboard.down('KeyW');
    await sleep(800);
    await page.keyboard.up('KeyW');
    assert.equal(await pcMicros(), stoppedAt, 'the clock ran on while paused');
    assert.deepEqual(await pagePicture(page), still, 'the game went on while paused');
    const resumed = Date.now();
    await tap(page, 'Pause');
    await sleep(500);
    const ran = (await pcMicros()) - stoppedAt, wall = (Date.now() - resumed) * 1000;
    assert.ok(ran > wall / 2 && ran <= wall + 50000, `the clock moved ${ran} us in ${wall} us after the pause`);
    assert.equal(await notice(page), '');
  });

  test('ESC, the overview, the title with statistics, F10 and the report on the page', async () => {
    const inMatch = await pagePicture(page);
    await tap(page, 'Escape');
    await sleep(1000);
    const overview = await pagePicture(page);
    assert.notDeepEqual(overview, inMatch, 'ESC showed no overview');
    await tap(page, 'Space');
    await sleep(1500);
    const title = await pagePicture(page);
    assert.notDeepEqual(title, overview, 'the overview did not end');
    assert.notDeepEqual(title, screens.title.data, 'the title shows no statistics');
    await tap(page, 'F10');
    await page.waitForSelector('#report:not([hidden])', { timeout: 5000 });
    const report = await page.evaluate(() => ({
      lines: [...document.querySelectorAll('#report-lines span')].map((s) => s.textContent.trim()),
      canvasHidden: getComputedStyle(document.getElementById('screen')).display === 'none',
      background: getComputedStyle(document.getElementById('report')).backgroundColor,
      focused: document.activeElement.id,
    }));
    const quit = runnerScreens(runner, path.join(here, 'quit.script'), seed);
    assert.deepEqual(quit.report, [], 'a quit reports nothing');
    assert.deepEqual(report.lines, ['ZIRKOVAD has ended.']);
    assert.ok(report.canvasHidden, 'the last picture stays under the report');
    assert.equal(report.background, 'rgb(0, 0, 0)', 'the report has no background of its own');
    assert.equal(report.focused, 'again', 'the way to play again is not at hand');
    assert.deepEqual(page.errors, []);
  });
});

test('keypad + and - step the volume, shown a moment and kept; a damaged value gives the default', async () => {
  const page = await openPage(`?seed=${seed}`);
  // What the page holds from an earlier visit, and what one step softer then gives.
  for (const [stored, softer] of [[null, 90], ['30', 20], ['0', 0], ['loud', 90], ['35', 90], ['300', 90], ['', 90]]) {
    await page.evaluate((value) => {
      if (value === null) localStorage.removeItem('zirkovad.volume');
      else localStorage.setItem('zirkovad.volume', value);
    }, stored);
    await page.reload();
    assert.equal(await waitForPicture(page, screens.title), 0, 'title');
    await tap(page, 'NumpadSubtract');
    await sleep(150);
    assert.match(await notice(page), new RegExp(`^Volume [\u2588\u2591]{10} ${softer} %$`), `stored ${stored}`);
    assert.equal(await page.evaluate(() => localStorage.getItem('zirkovad.volume')), String(softer));
  }
  await tap(page, 'NumpadAdd');
  await tap(page, 'NumpadAdd');
  await sleep(150);
  assert.match(await notice(page), /\u2588{10} 100 %$/);  // no louder than full
  await sleep(1700);
  assert.equal(await notice(page), '', 'the volume stays shown');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an abort ends with its report in its colours, and play again starts anew', async () => {
  const page = await openPage('?seed=1&adapter=-2');
  await page.waitForSelector('#report:not([hidden])', { timeout: 10000 });
  const aborted = runnerScreens(runner, path.join(here, 'quit.script'), 1, ['--adapter', '-2']);
  const lines = await page.evaluate(() => [...document.querySelectorAll('#report-lines span')]
    .map((s) => [s.textContent.trim(), getComputedStyle(s).color]));
  assert.deepEqual(lines.map((l) => l[0]), aborted.report);
  const lightRed = 'rgb(255, 85, 85)', red = 'rgb(170, 0, 0)';
  assert.deepEqual(lines.map((l) => l[1]), [...lines.slice(1).map(() => lightRed), red]);
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await page.waitForSelector('#report:not([hidden])', { timeout: 10000 });
  await page.close();
});

test('a bad address says what is wrong instead of starting', async () => {
  for (const query of ['?seed=12x', '?seed=-1', '?adapter=99999']) {
    const page = await openPage(query);
    const text = await page.waitForSelector('p.message', { timeout: 10000 }).then((m) => m.evaluate((e) => e.textContent));
    assert.match(text, /not a whole number/, query);
    await page.close();
  }
});

test('the game\'s keys are kept from the browser; F11, Alt+Enter and a double click toggle full screen', async () => {
  const page = await openPage(`?seed=${seed}`);
  assert.equal(await waitForPicture(page, screens.title), 0, 'title');
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.down('AltLeft');
  await tap(page, 'Enter');
  await page.keyboard.up('AltLeft');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await tap(page, 'F11');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
  await page.mouse.click(512, 384, { clickCount: 2 });
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  assert.ok(await fullScreen());

  await page.evaluate(() => {
    window.kept = {};
    window.addEventListener('keydown', (e) => { window.kept[e.code] = e.defaultPrevented; });
  });
  // F10 last: the game has ended then, and the page's button takes the keys.
  const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'ControlLeft',
    'ControlRight', 'Enter', 'F2', 'F3', 'Escape', 'F1', 'Escape', 'F10'];
  for (const key of keys) await tap(page, key);
  const kept = await page.evaluate(() => window.kept);
  assert.deepEqual(keys.filter((k) => kept[k] !== true), [], 'keys left to the browser');

  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a gamepad plays through the pad mapper once pads are switched on: Start in the menu starts the match', async () => {
  const page = await web.browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  // The browser reports a pad in the standard layout; this one is the test's own.
  await page.evaluateOnNewDocument(() => {
    const button = () => ({ pressed: false, value: 0 });
    window.testPad = { index: 0, id: 'test pad', connected: true, mapping: 'standard',
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, button) };
    navigator.getGamepads = () => [window.testPad];
  });
  await page.goto(`${web.server.url}?seed=${seed}`);
  assert.equal(await waitForPicture(page, screens.title), 0, 'title');
  // Listening for pads costs the browser a polling thread: none until they are switched on.
  const cdp = await page.createCDPSession();
  const padListeners = async () => {
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'window' });
    const { listeners } = await cdp.send('DOMDebugger.getEventListeners', { objectId: result.objectId });
    return listeners.filter((l) => l.type.startsWith('gamepad')).length;
  };
  assert.equal(await padListeners(), 0, 'the page listens for pads before they are wanted');
  await page.click('#pads');
  assert.equal(await padListeners(), 2);
  assert.equal(await page.evaluate(() => localStorage.getItem('zirkovad.pads')), 'on', 'not kept');
  assert.ok(await page.$eval('#pads', (b) => b.hidden));
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  await sleep(200);
  await page.evaluate(() => { window.testPad.buttons[9] = { pressed: true, value: 1 }; });
  await sleep(300);
  await page.evaluate(() => { window.testPad.buttons[9] = { pressed: false, value: 0 }; });
  assert.equal(await waitForPicture(page, screens.play), 0, 'Start did not start the match');
  await page.close();
});
