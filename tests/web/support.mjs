// What the browser tests share: a static server for the site, a PNG reader, Chromium, the
// runner's frame hashes.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves `root` on a free port of 127.0.0.1; resolves to { url, close }.
export function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let file = path.join(root, path.normalize(name));
    if (file.startsWith(root) && fs.existsSync(file) && fs.statSync(file).isDirectory()) {
      file = path.join(file, 'index.html');
    }
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      // The browser's kept-alive connections go too: closed, the site is gone at once.
      close: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
    }));
  });
}

// 8-bit RGBA PNGs, as the headless runner writes them: { width, height, data }.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 6 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGBA`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4, data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? data[y * stride + x - 4] : 0;
      const b = y > 0 ? data[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? data[(y - 1) * stride + x - 4] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      data[y * stride + x] = value & 0xFF;
    }
  }
  return { width, height, data };
}

// The runner's screens for `script` at `seed`: { name: png }.
export function runnerScreens(runner, script, seed, extra = []) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'zirkovad-screens-'));
  const run = spawnSync(runner, ['--script', script, '--out', out, '--seed', String(seed), ...extra],
    { encoding: 'utf8' });
  // An abort ends the runner with its reason; a bad script or a crash is the test's fault.
  if (run.status === null || run.status >= 64) throw new Error(`${runner}: ${run.stderr}`);
  const screens = { report: run.stdout.split('\n').filter((l) => l && !l.startsWith('exit=')) };
  for (const name of fs.readdirSync(out)) {
    if (name.endsWith('.png')) screens[name.slice(0, -4)] = readPng(path.join(out, name));
  }
  fs.rmSync(out, { recursive: true, force: true });
  return screens;
}

// The runner's frame hashes ("ROUND FRAME HASH" lines) for `script` at `seed`.
export function runnerFrameHashes(runner, script, seed, extra = []) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'zirkovad-hashes-'));
  const hashes = path.join(out, 'frames');
  const scriptFile = path.join(out, 'script');
  fs.writeFileSync(scriptFile, script);
  const run = spawnSync(runner, ['--script', scriptFile, '--out', out, '--seed', String(seed),
    '--frame-hashes', hashes, ...extra], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${runner}: ${run.stderr}`);
  const lines = fs.readFileSync(hashes, 'utf8').split('\n').filter((l) => l);
  fs.rmSync(out, { recursive: true, force: true });
  return lines;
}

export function findChromium() {
  const named = process.env.ZIRKOVAD_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH (or set ZIRKOVAD_CHROMIUM)');
}

// Debian's Chromium with a profile of its own, thrown away afterwards: headless, or with its
// window on the X display `display` (a private Xvfb's).
export async function launchChromium({ display } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zirkovad-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (display) {
    args.push('--window-position=0,0', '--window-size=1024,768');
  } else {
    args.push('--headless');
  }
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: !display, args,
    defaultViewport: null, userDataDir: profile,
    env: display ? { ...process.env, DISPLAY: display } : process.env });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A private X server: it picks a free display number itself and says which (-displayfd), so it
// never meets a desktop in use or another test's server. Resolves to { display, close }.
export function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-screen', '0', '1024x768x24',
    '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it took clients`)));
    let number = '';
    xvfb.stdio[3].on('data', (data) => {
      number += data;
      if (!number.includes('\n')) return;
      resolve({
        display: ':' + number.trim(),
        close: () => new Promise((done) => {
          xvfb.removeAllListeners('exit');
          xvfb.once('exit', done);
          xvfb.kill();
        }),
      });
    });
  });
}

// The page's last picture before scaling, 640 x 400 RGBA.
export async function pagePicture(page) {
  const bytes = await page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.calledRun) return null;  // not started yet
    const at = Module._zirkovad_picture();
    return at ? Array.from(Module.HEAPU8.subarray(at, at + 640 * 400 * 4)) : null;
  });
  return bytes && Buffer.from(bytes);
}

// Waits until the page shows `png`; the last picture's difference count on failure.
export async function waitForPicture(page, png, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  let differing = -1;
  while (Date.now() < until) {
    const picture = await pagePicture(page);
    if (picture) {
      differing = 0;
      for (let i = 0; i < picture.length; i += 4) {
        if (picture.readUInt32LE(i) !== png.data.readUInt32LE(i)) differing++;
      }
      if (differing === 0) return 0;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  return differing;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A key held as long as a person taps it: a match reads its keys once a frame (a tick).
export async function tap(page, key) {
  await page.keyboard.down(key);
  await sleep(150);
  await page.keyboard.up(key);
}
