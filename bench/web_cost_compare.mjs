// What the page costs all of Chromium's processes, beside other builds of it and a blank page:
// each figure from a browser of its own (a thread that one page starts, such as the gamepads'
// polling, stays with the browser), the builds taken in turns, round after round.
//   node bench/web_cost_compare.mjs [--headful] [--rounds N] [--seconds S] SITE-DIR [SITE-DIR...]
// (with tests/web's packages installed: cd tests/web && npm ci). --headful: Chromium's window
// on a private Xvfb, as a desktop draws it; otherwise headless. Prints, for each build, the
// median share of a core in the idle title and in a match with both players holding keys, and
// the blank page's idle share.
import path from 'node:path';

import { launchChromium, serve, sleep, startXvfb } from '../tests/web/support.mjs';
import { cpuShare, holdKeys, median, startMatch } from './web_bench.mjs';

const args = process.argv.slice(2);
let headful = false, rounds = 3, seconds = 10;
const sites = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--headful') headful = true;
  else if (args[i] === '--rounds') rounds = Number(args[++i]);
  else if (args[i] === '--seconds') seconds = Number(args[++i]);
  else sites.push(path.resolve(args[i]));
}
if (sites.length === 0 || !(rounds > 0) || !(seconds > 0)) {
  console.error('usage: web_cost_compare.mjs [--headful] [--rounds N] [--seconds S] SITE-DIR...');
  process.exit(64);
}

// One figure: `url` in a fresh browser, `before` run first, then the share of a core over
// `during`.
async function measure(display, url, before, during) {
  const browser = await launchChromium({ display });
  try {
    const [page] = await browser.pages();
    await page.goto(url);
    await before(page);
    const cdp = await browser.target().createCDPSession();
    return (await cpuShare(cdp, () => during(page))).all;
  } finally {
    await browser.close();
  }
}

const xvfb = headful ? await startXvfb() : null;
const servers = await Promise.all(sites.map((site) => serve(site)));
const figures = { blank: [] };
for (const site of sites) figures[site] = { idle: [], match: [] };
try {
  for (let round = 0; round < rounds; round++) {
    figures.blank.push(await measure(xvfb?.display, 'about:blank', () => sleep(4000), () => sleep(seconds * 1000)));
    for (const [i, site] of sites.entries()) {
      const url = `${servers[i].url}?seed=17418`;
      figures[site].idle.push(await measure(xvfb?.display, url, () => sleep(4000), () => sleep(seconds * 1000)));
      figures[site].match.push(await measure(xvfb?.display, url, async (page) => {
        await sleep(4000);  // the world is ready
        await startMatch(page);
      }, (page) => holdKeys(page, ['KeyX', 'ArrowUp'], seconds * 1000)));
    }
    console.log(`round ${round + 1} of ${rounds} done`);
  }
} finally {
  for (const server of servers) await server.close();
  await xvfb?.close();
}

const shown = (values) => `${median(values).toFixed(2)} % (${values.map((v) => v.toFixed(2)).join(', ')})`;
console.log(`${headful ? 'headful under Xvfb' : 'headless'}, ${seconds} s a figure, all of Chromium's processes:`);
console.log(`  blank page, idle: ${shown(figures.blank)}`);
for (const site of sites) {
  console.log(`  ${site}: idle title ${shown(figures[site].idle)}; match ${shown(figures[site].match)}`);
}
