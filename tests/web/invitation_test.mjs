// Invitations and answers that are not what they should be: each gives one line on the page and
// nothing else (no link tried, no error on the page).
//   node --test invitation_test.mjs   with ZIRKOVAD_SITE (build-web/site) set
import assert from 'node:assert/strict';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { servedBrowser } from './fixture.mjs';
import { sleep } from './support.mjs';

let version, goodSdp;
const web = servedBrowser({ prepare: async () => {
  const page = await web.browser.newPage();
  await page.goto(web.server.url);
  await page.waitForFunction(() => window.zirkovadOnline && zirkovadOnline.version > 0);
  version = await page.evaluate(() => zirkovadOnline.version);
  goodSdp = await page.evaluate(async () => {
    const c = new RTCPeerConnection();
    c.createDataChannel('x');
    const offer = await c.createOffer();
    c.close();
    return offer.sdp;
  });
  await page.close();
} });

// As the page writes them: JSON, deflated, URL-safe base64.
const code = (record) => zlib.deflateSync(Buffer.from(JSON.stringify(record))).toString('base64url');
const invitation = (change = {}) => code({ z: 'invite', v: version, s: [1, 2], sdp: goodSdp, ...change });
const flip = (text, at) => text.slice(0, at) + (text[at] === 'A' ? 'B' : 'A') + text.slice(at + 1);

async function outcome(page) {
  await sleep(300);
  return page.evaluate(() => ({
    status: document.getElementById('online-status').textContent,
    linking: zirkovadOnline.connection !== null,
    answer: document.getElementById('online-answer-out').value,
  }));
}

test('a bad invitation in the link gives one line and no answer', async () => {
  const cases = [
    ['garbage', 'not*an*invitation', /damaged or incomplete/],
    ['cut short', invitation().slice(0, 200), /damaged or incomplete/],
    ['one letter changed', flip(invitation(), 150), /damaged or incomplete/],
    ['not deflated', Buffer.from('{"z":"invite"}').toString('base64url'), /damaged or incomplete/],
    ['an answer', code({ z: 'answer', v: version, sdp: goodSdp }), /an answer, not an invitation/],
    ['another version', invitation({ v: version + 1 }), /another version of ZIRKOVAD \(network protocol \d+, this one \d+\)/],
    ['no seed', invitation({ s: 'x' }), /damaged or incomplete/],
    ['media besides the data', invitation({ sdp: goodSdp.replace('m=application', 'm=audio 9 UDP/TLS/RTP/SAVPF 111\r\nm=application') }), /damaged or incomplete/],
    ['no fingerprint', invitation({ sdp: goodSdp.replace(/a=fingerprint[^\r\n]*\r?\n/, '') }), /damaged or incomplete/],
    ['far too long', 'A'.repeat(20000), /damaged or incomplete/],
  ];
  for (const [what, text, expected] of cases) {
    const page = await web.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${web.server.url}#join=${text}`);
    await page.waitForFunction(() => window.zirkovadOnline && zirkovadOnline.version > 0);
    const seen = await outcome(page);
    assert.match(seen.status, expected, what);
    assert.equal(seen.status.split('\n').length, 1, what);
    assert.equal(seen.linking, false, `${what}: a link was tried`);
    assert.equal(seen.answer, '', `${what}: an answer was made`);
    assert.deepEqual(errors, [], what);
    await page.close();
  }
});

test('a bad answer gives one line and leaves the invitation waiting for a good one', async () => {
  const page = await web.browser.newPage();
  await page.goto(web.server.url);
  await page.waitForFunction(() => window.zirkovadOnline && zirkovadOnline.version > 0);
  await page.$eval('#online-open', (e) => e.click());
  await page.$eval('#online-invite', (e) => e.click());
  await page.waitForFunction(() => document.getElementById('online-link').value !== '', { timeout: 15000 });
  const link = await page.$eval('#online-link', (e) => e.value);
  const answer = (record) => code({ z: 'answer', v: version, sdp: goodSdp.replace('a=setup:actpass', 'a=setup:active'), ...record });
  for (const [what, text, expected] of [
    ['empty', '', /Paste the answer first/],
    ['the invitation itself', link, /an invitation, not an answer/],
    ['garbage', '%%%', /damaged or incomplete/],
    ['one letter changed', flip(answer(), 120), /damaged or incomplete/],
    ['another version', answer({ v: version + 7 }), /another version of ZIRKOVAD/],
  ]) {
    await page.$eval('#online-answer', (e, t) => { e.value = t; }, text);
    await page.$eval('#online-connect', (e) => e.click());
    const seen = await outcome(page);
    assert.match(seen.status, expected, what);
    assert.equal(await page.evaluate(() => zirkovadOnline.connection.signalingState), 'have-local-offer', what);
  }
  await page.close();
});
