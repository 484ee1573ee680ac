// The page's hearing in a real browser: the microphone heard, kept out while the program sounds,
// and refused (page_tests.mjs says how they run).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPixels, openBrowser, openTap, readTap, waitForSound } from './page_driver.mjs';
import {
  servePage,
  shoot,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe('the page\'s hearing', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

  test('hearing: the microphone through the host, at 44.1 kHz, silence while the program sounds', async () => {
    const { page } = browser;
    await toMainMenu(page);
    // A look through the host's hear(): how many samples came, and the loudest of them.
    const hear = () => page.evaluate(() => ({ count: Module._fw_hear_once(), loudest: Module._fw_heard_loudest() }));
    // Until the microphone's own clock has gone on by so many seconds.
    const microphoneSeconds = async (seconds) => {
      const from = await page.evaluate(() => Module.fwMicrophone.context.currentTime);
      await page.waitForFunction(([from, seconds]) => Module.fwMicrophone.context.currentTime >= from + seconds,
        [from, seconds], { timeout: 10000 });
    };
    // The first look asks for the microphone (Chromium's fake one here, granted without asking; it
    // beeps).
    assert.ok((await hear()).count >= 0, 'no microphone');
    await page.waitForFunction(() => Module.fwMicrophone.state === 'open', null, { timeout: 5000 });
    await hear();
    await microphoneSeconds(1.5);
    const heard = await hear();
    assert.ok(heard.count > 0.8 * 1.5 * 44100 && heard.count < 1.2 * 1.5 * 44100, `${heard.count} samples in 1.5 s`);
    assert.ok(heard.loudest > 0.01, `nothing but silence heard: ${heard.loudest}`);
    // The tuner sounds the low E over and over: what comes in meanwhile is not the guitar.
    await page.keyboard.press('t');
    await openTap(page);
    await page.keyboard.press('1');
    await waitForSound(page, 1);
    await hear();
    await microphoneSeconds(1.5);
    const sounding = await hear();
    assert.ok(sounding.count > 0.8 * 1.5 * 44100, `${sounding.count} samples in 1.5 s while sounding`);
    assert.equal(sounding.loudest, 0, 'the microphone heard while the program sounds');
    // Through headphones the guitar is heard meanwhile too.
    await page.check('#headphones');
    await hear();
    await microphoneSeconds(1.5);
    assert.ok((await hear()).loudest > 0.01, 'not heard through headphones');
    await readTap(page);
    await page.keyboard.press('s');
  });

  // The listening screens say "No sound input" from the first look at the microphone: a refusal
  // that comes only once the browser has asked must be waited for. The screen is compared with
  // the same one over a microphone that hears silence: the message, and nothing else, differs.
  test('a refused microphone: the listening screen says No sound input, and so does the page', async () => {
    const { page } = browser;
    await page.clock.setFixedTime(new Date('2026-01-01T12:00:00Z'));
    const listenScreen = async (microphone) => {
      await toMainMenu(page);
      await page.evaluate((refuse) => {
        navigator.mediaDevices.getUserMedia = () => new Promise((resolve, reject) => setTimeout(() => {
          if (refuse) reject(new DOMException('Permission denied', 'NotAllowedError'));
          else resolve(new AudioContext().createMediaStreamDestination().stream);
        }, 300));
      }, microphone === 'refused');
      // Listening play of song 0, in its own pace.
      await page.keyboard.press('p');
      await page.keyboard.press('l');
      await page.waitForFunction(() => Module.fwMicrophone.state === 'open' || Module.fwMicrophone.state === 'none');
      // The screen once the program has drawn what the answer brought: the same in two reads a
      // tenth of a second apart.
      const settled = await page.evaluate(async () => {
        const canvas = document.getElementById('screen');
        const read = () => canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
        let before = read();
        for (const until = Date.now() + 5000; Date.now() < until;) {
          await new Promise((done) => setTimeout(done, 100));
          const now = read();
          if (now.every((value, i) => value === before[i])) return true;
          before = now;
        }
        return false;
      });
      assert.ok(settled, `the listening screen over a ${microphone} microphone kept changing`);
      const pixels = await canvasPixels(page);
      await shoot(page, 'listening_' + microphone);
      await page.keyboard.press('e');
      return pixels;
    };
    const silent = await listenScreen('silent');
    const refused = await listenScreen('refused');
    const differing = [];
    for (let i = 0; i < refused.length; i += 4) {
      if (refused[i] !== silent[i] || refused[i + 1] !== silent[i + 1] || refused[i + 2] !== silent[i + 2])
        differing.push([(i / 4) % 640, Math.floor(i / 4 / 640)]);
    }
    assert.ok(differing.length > 50, `the screen said nothing of the microphone: ${differing.length} pixels differ`);
    // " No sound input  " at row 8, column 62: the cells from x 488, y 112.
    const outside = differing.filter(([x, y]) => x < 488 || x >= 624 || y < 112 || y >= 128);
    assert.deepEqual(outside.slice(0, 5), [], 'pixels differ outside the message');
    assert.match(await page.textContent('#note'), /^No sound input: the microphone was refused/);
  });
});
