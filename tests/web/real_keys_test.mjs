// Real key presses, as a keyboard makes them, on the page in Chromium's own window on a private
// X server: the browser's shortcuts meet them before the page does (the DevTools protocol's keys
// never reach the browser's shortcuts). Blue fires with Ctrl and goes up with W: Ctrl+W in a
// match asks before the page goes; in the page's full screen the keyboard lock keeps Ctrl+W,
// Ctrl+T and Ctrl+N for the game.
//   node --test real_keys_test.mjs   with ZIRKOVAD_SITE (build-web/site) set; needs Xvfb and
//   xdotool
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

import { servedBrowser } from './fixture.mjs';
import { pagePicture, sleep } from './support.mjs';

const web = servedBrowser({ onXvfb: true });

const xdotool = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: web.xvfb.display } });

// Keys held together for a moment, as fingers press them, then let go in turn.
async function press(keys, holdMs = 400) {
  for (const key of keys) xdotool('keydown', key);
  await sleep(holdMs);
  for (const key of [...keys].reverse()) xdotool('keyup', key);
  await sleep(300);
}

test('Ctrl+W in a match asks before leaving; in full screen Ctrl+W, Ctrl+T and Ctrl+N are the game\'s', async () => {
  const [page] = await web.browser.pages();
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.type());
    dialog.dismiss();  // stay
  });
  await page.goto(`${web.server.url}?seed=17418`);
  await page.waitForFunction(() => zirkovadPage.firstPicture > 0, { timeout: 20000 });
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push((e.ctrlKey ? 'Ctrl+' : '') + e.code));
  });
  // A player clicks into the page, or it has the focus from the start.
  xdotool('mousemove', '512', '384');
  xdotool('click', '1');
  await sleep(300);
  await press(['F1'], 150);
  await page.waitForFunction(() => zirkovadPage.matchShown, { timeout: 20000 });
  await sleep(3000);  // the round's opening

  // In the window the browser takes Ctrl+W first: the page asks and stays.
  await press(['ctrl', 'w']);
  await sleep(500);
  assert.deepEqual(dialogs, ['beforeunload'], 'Ctrl+W closed the page without asking');
  assert.equal((await web.browser.pages()).length, 1);
  assert.equal(await page.evaluate(() => document.visibilityState), 'visible');

  // In full screen the game gets them: Blue moves up and fires, and no tab or window comes or goes.
  await press(['F11'], 100);
  await page.waitForFunction(() => document.fullscreenElement !== null && zirkovadPage.keysLocked, { timeout: 5000 });
  await sleep(500);
  const targets = web.browser.targets().length;
  const picture = await pagePicture(page);
  await page.evaluate(() => { window.keysSeen = []; });
  await press(['ctrl', 'w'], 1000);
  await press(['ctrl', 't']);
  await press(['ctrl', 'n']);
  await sleep(500);
  assert.deepEqual(dialogs, ['beforeunload'], 'a shortcut tried to leave the page in full screen');
  assert.equal(web.browser.targets().length, targets, 'a tab or window opened');
  const seen = await page.evaluate(() => window.keysSeen);
  for (const key of ['Ctrl+KeyW', 'Ctrl+KeyT', 'Ctrl+KeyN']) assert.ok(seen.includes(key), `${key} did not reach the page`);
  assert.notDeepEqual(await pagePicture(page), picture, 'Ctrl+W did not move Blue');
});
