// The page's screens in a real browser: drawn as the native program draws them, at a scale that
// fits, full screen and back, and the end of the program (page_tests.mjs says how they run).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, waitForFirstFrame } from './page_driver.mjs';
import {
  expectPicture,
  server,
  servePage,
  shoot,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe('the page', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

  test('the title, then the main menu, as the native program draws them', async () => {
    const { page } = browser;
    await page.goto(server.url);
    assert.equal(await page.title(), 'Fretwise');
    await waitForFirstFrame(page);
    await expectPicture(page, '/ref/title_tunnel.png');
    await shoot(page, 'title');
    await page.keyboard.press('Escape');
    await expectPicture(page, '/ref/main_menu.png');
    await shoot(page, 'main_menu');
  });

  test('the canvas is shown at a whole-number scale that fits, without smoothing', async () => {
    const { page } = browser;
    await page.goto(server.url);
    for (const [width, height, scale] of [
      [1400, 1100, 2],
      [700, 560, 1],
      [2000, 1600, 3],
    ]) {
      await page.setViewportSize({ width, height });
      // The resize is handled before the next frames.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const shown = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        return { width: canvas.clientWidth, height: canvas.clientHeight, rendering: getComputedStyle(canvas).imageRendering };
      });
      assert.deepEqual(shown, { width: 640 * scale, height: 480 * scale, rendering: 'pixelated' }, `${width}x${height}`);
    }
    await page.setViewportSize({ width: 1400, height: 1100 });
  });

  test('full screen on F11, Alt+Enter or the button, and back', async () => {
    const { page } = browser;
    await toMainMenu(page);
    const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    const toggled = async (act, expected) => {
      await act();
      await page.waitForFunction((id) => (document.fullscreenElement?.id ?? null) === id, expected, { timeout: 5000 });
    };
    await toggled(() => page.keyboard.press('F11'), 'stage');
    await toggled(() => page.keyboard.press('F11'), null);
    await toggled(() => page.keyboard.press('Alt+Enter'), 'stage');
    await toggled(() => page.keyboard.press('Alt+Enter'), null);
    // The button is above the picture: in full screen only the picture is shown.
    await toggled(() => page.click('#full'), 'stage');
    await toggled(() => page.keyboard.press('F11'), null);
    assert.equal(await fullScreen(), null);
    // None of them reached the program: the main menu is as it was.
    await expectPicture(page, '/ref/main_menu.png', 1000);
  });

  test('a scale in A: its practice screen is the golden picture', async () => {
    const { page } = browser;
    // The golden picture's clock says noon.
    await page.clock.setFixedTime(new Date('2026-01-01T12:00:00Z'));
    await toMainMenu(page);
    // The keyshift through the options: the offered 0 rubbed out, 9 typed.
    for (const key of ['o', 'k', 'Backspace', '9', 'Enter', 'e', 's', 'p']) await page.keyboard.press(key);
    await expectPicture(page, '/golden/practice_screen_scale_in_a.png');
    await shoot(page, 'practice_screen');
    await page.keyboard.press('e');
  });

  test('quitting ends the program, and the page says how to start again', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('q');
    await page.keyboard.press('y');
    await page.waitForFunction(() => Module.fwHasEnded, null, { timeout: 5000 });
    assert.match(await page.textContent('#note'), /reload the page/);
  });
});
