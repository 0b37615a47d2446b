// What the page costs, measured in Debian's Chromium (headless): the transfer size, the time
// from navigation to the title drawn, the renderer's processor time idle in the menu and in a
// match with both players holding keys, and the time from a key to the picture it changes.
//   node bench/web_costs.mjs [SITE-DIR] [SECONDS] [WIDTHxHEIGHT]   (after ./zirkovad-dev web or
//   test, with tests/web's packages installed: cd tests/web && npm ci; the page 1024x768)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { launchChromium, serve, sleep } from '../tests/web/support.mjs';
import { cpuShare, holdKeys, median, startMatch } from './web_bench.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../build-web/site'));
const seconds = Number(process.argv[3] || 10);
const [width, height] = (process.argv[4] || '1024x768').split('x').map(Number);

function transferSize() {
  let total = 0;
  const parts = [];
  for (const name of ['index.html', 'style.css', 'page.js', 'zirkovad.js', 'zirkovad.wasm']) {
    const bytes = fs.readFileSync(path.join(site, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    parts.push(`${name} ${(bytes.length / 1024).toFixed(1)} KiB -> ${(packed / 1024).toFixed(1)} KiB`);
    total += packed;
  }
  return { total, parts };
}

const server = await serve(site);
const browser = await launchChromium();
try {
  const size = transferSize();
  console.log(`transfer, gzip -9: ${(size.total / 1024).toFixed(1)} KiB (${size.parts.join('; ')})`);

  const starts = [];
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.goto(server.url + '?seed=17418');
    await page.waitForFunction(() => zirkovadPage.firstPicture > 0);
    starts.push(await page.evaluate(() => zirkovadPage.firstPicture));
    await page.close();
  }
  console.log(`navigation to the title drawn: median ${median(starts).toFixed(0)} ms ` +
    `(${starts.map((t) => t.toFixed(0)).join(', ')})`);

  const cdp = await browser.target().createCDPSession();
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.goto(server.url + '?seed=17418');
  await page.evaluate(() => {
    // Each picture put on the canvas after a key: the time from the key's event.
    window.latencies = [];
    let pressedAt = 0;
    window.addEventListener('keydown', (e) => { if (!e.repeat) pressedAt = e.timeStamp; }, true);
    // And when the game next ran after the key: the frame that reads it.
    window.reached = [];
    let reachedFrom = 0;
    window.addEventListener('keydown', (e) => { if (!e.repeat) reachedFrom = e.timeStamp; }, true);
    const sleep = zirkovadPage.sleep;
    zirkovadPage.sleep = function (ms, wakeOnInput, wakeUp) {
      sleep.call(this, ms, wakeOnInput, () => {
        if (reachedFrom) {
          window.reached.push(performance.now() - reachedFrom);
          reachedFrom = 0;
        }
        wakeUp();
      });
    };
    const put = zirkovadPage.put;
    window.puts = 0;
    zirkovadPage.put = function (...args) {
      window.puts++;
      if (pressedAt) {
        window.latencies.push(performance.now() - pressedAt);
        pressedAt = 0;
      }
      return put.apply(this, args);
    };
  });
  await sleep(4000);  // the world is ready
  const idle = await cpuShare(cdp, () => sleep(seconds * 1000));
  console.log(`idle menu, ${seconds} s: renderer ${idle.renderer.toFixed(2)} % of a core, ` +
    `all of Chromium ${idle.all.toFixed(2)} %`);

  await startMatch(page);
  const putsBefore = await page.evaluate(() => window.puts);
  await sleep(2000);
  const idlePuts = (await page.evaluate(() => window.puts)) - putsBefore;
  const match = await cpuShare(cdp, () => holdKeys(page, ['KeyX', 'ArrowUp'], seconds * 1000));
  console.log(`match, both players holding keys, ${seconds} s: renderer ${match.renderer.toFixed(2)} %` +
    ` of a core, all of Chromium ${match.all.toFixed(2)} %`);

  // Taps of a steering key in the match; the match shows nothing new without keys, so the
  // first picture after a key is the frame that read it.
  await page.evaluate(() => { window.latencies = []; window.reached = []; });
  for (let i = 0; i < 20; i++) {
    await page.keyboard.down(i % 2 ? 'KeyD' : 'KeyA');
    await sleep(150);
    await page.keyboard.up(i % 2 ? 'KeyD' : 'KeyA');
    await sleep(250);
  }
  const latencies = await page.evaluate(() => window.latencies);
  const reached = await page.evaluate(() => window.reached);
  const tick = 65536 / 1193182 * 1000;
  console.log(`key to the game's next frame, which reads it: median ${median(reached).toFixed(1)} ms, ` +
    `max ${Math.max(...reached).toFixed(1)} ms`);
  console.log(`key to the picture of the frame that read it (${idlePuts} pictures in 2 s of a ` +
    `match without keys): median ${median(latencies).toFixed(1)} ms, ` +
    `max ${Math.max(...latencies).toFixed(1)} ms; a tick is ${tick.toFixed(1)} ms`);

  // A hidden tab: the keys go up, nothing is drawn and the browser's timers slow down.
  await page.keyboard.down('KeyX');
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(4000);  // the speaker's output has gone to sleep
  const hidden = await cpuShare(cdp, () => sleep(seconds * 1000));
  console.log(`match in a hidden tab, ${seconds} s: renderer ${hidden.renderer.toFixed(2)} % of a core, ` +
    `all of Chromium ${hidden.all.toFixed(2)} %`);
} finally {
  await browser.close();
  await server.close();
}
