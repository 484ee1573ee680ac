// The page's sound in a real browser: notes on the beat grid and the tuner's tone (page_tests.mjs
// says how they run).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { firstSound, loudest, openBrowser, openTap, pitchHz, readTap, waitForSound } from './page_driver.mjs';
import {
  expectPicture,
  kRate,
  servePage,
  shoot,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe("the page's sound", () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

  // Twice: once the AudioContext has rested (suspended after a while of nothing to play), when the
  // first note waits for it to run again, and then at once, while it still runs.
  test('a scale in C sounds its notes on the beat grid, gaplessly, also after the sound has rested', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('s');
    // Where the sound clock stood at each picture shown.
    await page.evaluate(() => {
      const draw = Module.fwDraw;
      Module.fwDraw = (...frame) => {
        draw(...frame);
        const audio = Module.fwAudio;
        if (audio.base) window.drawnAt.push(audio.base.frame + (audio.context.currentTime - audio.base.time) * 48000);
      };
      // How late the sound in each buffer reached the context: frames of it already past (below
      // 0, how far ahead it came).
      const audio = Module.fwAudio;
      const place = audio.place;
      audio.place = function (samples, frame) {
        const sound = samples.findIndex((sample) => Math.abs(sample) > 1e-4);
        if (sound >= 0) {
          const now = audio.base.frame + (audio.context.currentTime - audio.base.time) * 48000;
          window.lateBy.push(Math.round(now - (frame + sound)));
        }
        return place.call(this, samples, frame);
      };
    });
    for (const run of ['after the sound has rested', 'again at once, the sound still running']) {
      if (run === 'after the sound has rested') {
        await page.waitForFunction(() => Module.fwAudio.resting && Module.fwAudio.context.state === 'suspended', null,
          { timeout: 10000 });
      } else {
        assert.equal(await page.evaluate(() => Module.fwAudio.context.state), 'running');
      }
      await openTap(page);
      await page.evaluate(() => {
        window.drawnAt = [];
        window.lateBy = [];
      });
      await page.keyboard.press('p');
      // The eight notes, and a little of what follows the last.
      await waitForSound(page, 8 * 0.4 * kRate + 2000);
      await page.keyboard.press('e');
      await checkScale(page, run);
    }
  });

  const checkScale = async (page, run) => {
    const drawnAt = await page.evaluate(() => window.drawnAt);
    const lateBy = await page.evaluate(() => window.lateBy);
    // The first note is placed ahead of the context's clock however it had to start.
    assert.ok(lateBy.length > 0 && lateBy[0] <= 0, `${run}: the first note reached the sound ${lateBy[0]} frames late`);
    const { first, samples, contiguous } = await readTap(page);
    assert.ok(contiguous, `${run}: the buffers overlap`);
    const start = firstSound(samples);
    assert.ok(start >= 0, `${run}: nothing sounded`);
    // Speed 150: a quarter note every 0.4 s. C3 D3 E3 F3 G3 A3 B3 C4, one octave up from the low E.
    const beat = 0.4 * kRate;
    const notes = [130.81, 146.83, 164.81, 174.61, 196.0, 220.0, 246.94, 261.63];
    const near = (measured, expected, what) =>
      assert.ok(Math.abs(measured / expected - 1) < 0.004, `${run}, ${what}: ${measured.toFixed(2)} Hz, not ${expected} Hz`);
    notes.forEach((hz, k) => {
      const onset = start + k * beat;
      near(pitchHz(samples, onset + 600, onset + beat - 600), hz, `note ${k + 1}`);
      // Each change of note falls on its beat within 300 frames (6 ms): the pitch is the old one
      // just before the beat and the new one just after.
      if (k > 0) {
        near(pitchHz(samples, onset - 1500, onset - 300), notes[k - 1], `before beat ${k + 1}`);
        near(pitchHz(samples, onset + 300, onset + 1500), hz, `after beat ${k + 1}`);
      }
      // Legato: no gap anywhere in the note.
      for (let at = onset + 600; at + 480 < onset + beat - 600; at += 480)
        assert.ok(loudest(samples, at, at + 480) > 0.1, `${run}: a gap in note ${k + 1} at frame ${at - start}`);
      // Its picture is shown as it is heard, not when it was queued (a lead of 85 ms before): within
      // a display frame and a step of the sound clock (512 frames) of its onset.
      if (k > 0) {
        const heard = first + onset;
        const shown = drawnAt.filter((at) => at > heard - 4000 && at < heard + 4000);
        assert.ok(shown.some((at) => Math.abs(at - heard) < 800 + 512),
          `${run}, note ${k + 1}: pictures at ${shown.map((at) => Math.round(at - heard))} frames from its onset`);
      }
    });
  };

  test('the tuner sounds the low E in tune, once a second', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('t');
    await openTap(page);
    await page.keyboard.press('1');
    await expectPicture(page, '/golden/tuner_low_e_sounding.png');
    await shoot(page, 'tuner');
    // Two tones and the start of a third.
    await waitForSound(page, 2 * kRate + 2400);
    await page.keyboard.press('s');
    const { samples } = await readTap(page);
    const start = firstSound(samples);
    assert.ok(start >= 0, 'nothing sounded');
    // "o0 e4" at tempo 120: half a second of E2, then half a second's rest, over and over.
    for (let k = 0; k < 2; ++k) {
      const onset = start + k * kRate;
      const hz = pitchHz(samples, onset + 2400, onset + 0.45 * kRate);
      assert.ok(Math.abs(hz / 82.407 - 1) < 0.001, `E2 sounded at ${hz.toFixed(3)} Hz`);
      let envelope = '';
      for (let at = start; at < samples.length; at += 2400) envelope += loudest(samples, at, at + 2400) > 1e-3 ? '#' : '.';
      assert.ok(loudest(samples, onset + 0.55 * kRate, onset + 0.95 * kRate) < 1e-3, `the rest is not silent: ${envelope}`);
      assert.ok(Math.abs(firstSound(samples, onset + 0.6 * kRate) - (onset + kRate)) <= 1, 'not once a second');
    }
  });
});
