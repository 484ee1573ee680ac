// Random keys through every screen of the page in a real browser (page_tests.mjs says how it
// runs).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from './page_driver.mjs';
import {
  servePage,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe('the page under random keys', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

  // Every screen's waits suspend the program, and only the functions that can be on the stack then
  // are built to suspend (asyncify_lists_test.py checks how they are found). Random keys from a fixed
  // seed roam the screens, with short waits between, and the page must neither fail nor end.
  test('random keys through every screen: the page neither fails nor ends', async () => {
    const { page } = browser;
    const failures = [];
    const onError = (error) => failures.push(String(error));
    const onConsole = (message) => {
      if (message.type() === 'error') failures.push(message.text());
    };
    page.on('pageerror', onError);
    page.on('console', onConsole);
    try {
      await toMainMenu(page);
      // Every screen's keys but the quit; Escape and e lead back towards the main menu.
      const keys = ['s', 'p', 't', 'm', 'o', 'a', 'f', 'e', 'e', 'Escape', 'r', 'l', 'c', 'k', 'w', 'n', 'y', ' ',
        'Enter', 'Backspace', '+', '-', '1', '2', '3', '6', '9', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
        'Home', 'End', 'PageUp', 'PageDown', 'Tab'];
      let seed = 20261224;
      const random = () => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
      };
      for (let n = 0; n < 600 && failures.length === 0; ++n) {
        await page.keyboard.press(keys[Math.floor(random() * keys.length)]);
        // Mostly at once, sometimes long enough for a note or a tick to sound.
        await page.waitForTimeout(random() < 0.9 ? random() * 20 : random() * 400);
      }
      await page.waitForTimeout(500);
      assert.deepEqual(failures, []);
      assert.equal(await page.evaluate(() => Module.fwHasEnded ?? false), false, await page.textContent('#note'));
    } finally {
      page.off('pageerror', onError);
      page.off('console', onConsole);
    }
  });
});
