// A microphone refused to the page in a real browser (page_tests.mjs says how it runs).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPixels, openBrowser } from './page_driver.mjs';
import {
  servePage,
  shoot,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe('the page without a microphone', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

  // The listening screens say "No input device" from the first look at the microphone: a refusal
  // that comes only once the browser has asked must be waited for. The screen is compared with
  // the same one over a microphone that hears silence (which soon says "No sound heard" in the same
  // place): the message, and nothing else, differs.
  test('a refused microphone: the listening screen says No input device, and the page says why', async () => {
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
    // " No input device " at row 8, column 62: the cells from x 488, y 112.
    const outside = differing.filter(([x, y]) => x < 488 || x >= 624 || y < 112 || y >= 128);
    assert.deepEqual(outside.slice(0, 5), [], 'pixels differ outside the message');
    assert.match(await page.textContent('#note'), /^No sound input: the microphone was refused/);
  });
});
