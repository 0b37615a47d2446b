// What each browser test file starts before its tests and stops after them: the site served
// and Chromium, headless or on a private X server; and where the builds leave the site and the
// native runner.
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium, serve, startXvfb } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const site = path.resolve(process.env.ZIRKOVAD_SITE || path.join(here, '../../build-web/site'));
export const runner = path.resolve(process.env.ZIRKOVAD_RUNNER || path.join(here, '../../build/zirkovad-headless'));

// Registers the file's hooks; the object it returns holds { server, browser } (and { xvfb }
// with `onXvfb`) while the tests run. `prepare(web)` runs once they are up, in the same hook:
// node 20 does not wait for one top-level `before` before it starts the next.
export function servedBrowser({ onXvfb = false, prepare } = {}) {
  const web = {};
  before(async () => {
    if (onXvfb) web.xvfb = await startXvfb();
    web.server = await serve(site);
    web.browser = await launchChromium({ display: web.xvfb?.display });
    await prepare?.(web);
  });
  after(async () => {
    await web.browser?.close();
    await web.server?.close();
    await web.xvfb?.close();
  });
  return web;
}
