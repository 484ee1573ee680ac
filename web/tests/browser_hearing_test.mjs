// The page's hearing in a real browser: the microphone heard, and kept out while the program
// sounds (page_tests.mjs says how they run).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, openTap, readTap, toneWav, waitForSound } from './page_driver.mjs';
import {
  drawReference,
  expectPicture,
  references,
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
});

describe('the page listening to a tone', () => {
  let browser;
  before(async () => {
    // The open A string (110 Hz), in tune, from the microphone and in the native program's input.
    const tone = join(references, 'a2.wav');
    writeFileSync(tone, toneWav(110, 4));
    drawReference('key esc\nzero\nkey t\nwait 0.5\nkey l\nhear a2.wav\nwait 1\nshot tuner_hearing_a2.png\n');
    browser = await openBrowser({ microphone: tone });
  });
  after(async () => browser.close());

  // The reading comes as soon as the microphone has given the tracker a little of the tone: the
  // tuner shows the A string, 0 cents, in tune, as the native program does on the same sound. The
  // input level's bar and figure are left out: the browser's capture passes the file on a decibel
  // or so from what the native program reads of it.
  test('the listening tuner reads the tone the microphone hears', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('t');
    await page.keyboard.press('l');
    await expectPicture(page, '/ref/tuner_hearing_a2.png', 10000, { left: 296, top: 432, right: 631, bottom: 447 });
    await shoot(page, 'tuner_hearing_a2');
    await page.keyboard.press('e');
  });
});
