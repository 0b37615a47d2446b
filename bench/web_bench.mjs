// What the page's benchmarks share: Chromium's processor time, keys held as a keyboard holds
// them, a match started from the title, the median of a run's figures.
import { sleep } from '../tests/web/support.mjs';

// Processor time of the renderer processes and of all of Chromium, in seconds.
async function cpuTimes(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let renderer = 0, all = 0;
  for (const p of processInfo) {
    all += p.cpuTime;
    if (p.type === 'renderer') renderer += p.cpuTime;
  }
  return { renderer, all };
}

// The share of a core, in per cent, that the renderers and all of Chromium take over `during`.
export async function cpuShare(cdp, during) {
  const before = await cpuTimes(cdp);
  const started = Date.now();
  await during();
  const wall = (Date.now() - started) / 1000;
  const after = await cpuTimes(cdp);
  return {
    renderer: ((after.renderer - before.renderer) / wall) * 100,
    all: ((after.all - before.all) / wall) * 100,
  };
}

// Holds keys as a keyboard does, its typematic repeat included (about 30 a second). The press
// and release come through the DevTools protocol; the repeats are made in the page, as a
// browser's own repeat reaches it: each repeat sent through the protocol costs the renderer more
// than the game does with it.
export async function holdKeys(page, keys, milliseconds) {
  for (const key of keys) await page.keyboard.down(key);
  await page.evaluate((codes) => {
    window.repeating = setInterval(() => {
      for (const code of codes) {
        document.activeElement.dispatchEvent(
          new KeyboardEvent('keydown', { code, repeat: true, bubbles: true, cancelable: true }));
      }
    }, 33);
  }, keys);
  await sleep(milliseconds);
  await page.evaluate(() => clearInterval(window.repeating));
  for (const key of keys) await page.keyboard.up(key);
}

// F1 on the title, and on past the round's opening.
export async function startMatch(page) {
  await page.keyboard.down('F1');
  await sleep(100);
  await page.keyboard.up('F1');
  await sleep(4000);
}

export const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
