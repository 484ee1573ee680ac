// The page in a real browser: Debian's Chromium, headless, driven by playwright-core. The pictures
// are compared pixel for pixel with the native program's: the reviewed golden pictures, and
// pictures the headless driver draws for this run. Run by ctest (see the Makefile's web-test).
//
//   node --test web/tests/browser_test.mjs
// with FRETWISE_WEB_DIR (the built page), FRETWISE_HEADLESS (the native headless driver) and,
// optionally, FRETWISE_WEB_SHOTS (a folder for screenshots of the page).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  firstSound,
  loudest,
  openBrowser,
  openTap,
  pitchHz,
  readTap,
  serve,
  waitForFirstFrame,
  waitForPicture,
} from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageFolder = process.env.FRETWISE_WEB_DIR ?? join(root, 'build-web');
const headless = process.env.FRETWISE_HEADLESS ?? join(root, 'build/fretwise-headless');
const importer = process.env.FRETWISE_IMPORT ?? join(root, 'build/tools/import/fretwise-import');
const shots = process.env.FRETWISE_WEB_SHOTS;
const kRate = 48000;

// Pictures of the native program drawn by the headless driver, for screens without a golden one.
const references = mkdtempSync(join(tmpdir(), 'fretwise-web-references-'));
const kReferences = {
  // The title's tunnel, complete, before the guitar is drawn into it.
  title_tunnel: 'wait 2.6\nshot title_tunnel.png\n',
  main_menu: 'key esc\nwait 1\nshot main_menu.png\n',
  // Back from writing a setup file under a name of one's own (the keys test).
  main_menu_after_writing: `key esc\nwait 1\nkey o\nkey w\n${'key bs\n'.repeat(9)}type My-Setx.sup\nkey enter\nkey e\nwait 0.5\nshot main_menu_after_writing.png\n`,
  options_faster: 'key esc\nwait 1\nkey o\nkey +\nwait 0.5\nshot options_faster.png\n',
};
function drawReferences() {
  const folder = join(references, 'run');
  mkdirSync(folder, { recursive: true });
  for (const name of ['fretw.sng', 'fretw.sup']) copyFileSync(join(root, 'data', name), join(folder, name));
  for (const script of Object.values(kReferences))
    execFileSync(headless, ['--dir', folder], { input: script, cwd: references });
}

let server;
before(async () => {
  drawReferences();
  server = await serve(pageFolder, { '/golden/': join(root, 'tests/data'), '/ref/': references });
});
after(() => {
  server.close();
  rmSync(references, { recursive: true, force: true });
});

async function shoot(page, name) {
  if (shots) await page.locator('#screen').screenshot({ path: join(shots, name + '.png') });
}

async function expectPicture(page, url, timeoutMs = 10000) {
  const differing = await waitForPicture(page, url, timeoutMs);
  if (differing !== 0) {
    const actual = join(shots ?? tmpdir(), url.replace(/^.*\//, '').replace(/\.png$/, '.actual.png'));
    await page.locator('#screen').screenshot({ path: actual });
    assert.fail(`${url}: the closest frame shown had ${differing} pixels different; the page showed ${actual}`);
  }
}

// From a fresh load to the main menu.
async function toMainMenu(page) {
  await page.goto(server.url);
  await waitForFirstFrame(page);
  await page.keyboard.press('Escape');
  await expectPicture(page, '/ref/main_menu.png');
}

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

  test('a scale in C sounds its notes on the beat grid, gaplessly', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('s');
    await openTap(page);
    // Where the sound clock stood at each picture shown.
    await page.evaluate(() => {
      const draw = Module.fwDraw;
      window.drawnAt = [];
      Module.fwDraw = (...frame) => {
        draw(...frame);
        const audio = Module.fwAudio;
        if (audio.base) window.drawnAt.push(audio.base.frame + (audio.context.currentTime - audio.base.time) * 48000);
      };
    });
    await page.keyboard.press('p');
    await page.waitForTimeout(3600);
    await page.keyboard.press('e');
    const drawnAt = await page.evaluate(() => window.drawnAt);
    const { first, samples, contiguous } = await readTap(page);
    assert.ok(contiguous, 'the buffers overlap');
    const start = firstSound(samples);
    assert.ok(start >= 0, 'nothing sounded');
    // Speed 150: a quarter note every 0.4 s. C3 D3 E3 F3 G3 A3 B3 C4, one octave up from the low E.
    const beat = 0.4 * kRate;
    const notes = [130.81, 146.83, 164.81, 174.61, 196.0, 220.0, 246.94, 261.63];
    const near = (measured, expected, what) =>
      assert.ok(Math.abs(measured / expected - 1) < 0.004, `${what}: ${measured.toFixed(2)} Hz, not ${expected} Hz`);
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
        assert.ok(loudest(samples, at, at + 480) > 0.1, `a gap in note ${k + 1} at frame ${at - start}`);
      // Its picture is shown as it is heard, not when it was queued (a lead of 85 ms before): within
      // a display frame and a step of the sound clock (512 frames) of its onset.
      if (k > 0) {
        const heard = first + onset;
        const shown = drawnAt.filter((at) => at > heard - 4000 && at < heard + 4000);
        assert.ok(shown.some((at) => Math.abs(at - heard) < 800 + 512),
          `note ${k + 1}: pictures at ${shown.map((at) => Math.round(at - heard))} frames from its onset`);
      }
    });
  });

  test('the tuner sounds the low E in tune, once a second', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('t');
    await openTap(page);
    await page.keyboard.press('1');
    await expectPicture(page, '/golden/tuner_low_e_sounding.png');
    await shoot(page, 'tuner');
    await page.waitForTimeout(2300);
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

  test('hearing: the microphone through the host, at 44.1 kHz, silence while the program sounds', async () => {
    const { page } = browser;
    await toMainMenu(page);
    // A look through the host's hear(): how many samples came, and the loudest of them.
    const hear = () => page.evaluate(() => ({ count: Module._fw_hear_once(), loudest: Module._fw_heard_loudest() }));
    // The first look asks for the microphone (Chromium's fake one here, granted without asking; it
    // beeps).
    assert.ok((await hear()).count >= 0, 'no microphone');
    await page.waitForFunction(() => Module.fwMicrophone.state === 'open', null, { timeout: 5000 });
    await hear();
    await page.waitForTimeout(1500);
    const heard = await hear();
    assert.ok(heard.count > 0.8 * 1.5 * 44100 && heard.count < 1.2 * 1.5 * 44100, `${heard.count} samples in 1.5 s`);
    assert.ok(heard.loudest > 0.01, `nothing but silence heard: ${heard.loudest}`);
    // The tuner sounds the low E over and over: what comes in meanwhile is not the guitar.
    await page.keyboard.press('t');
    await page.keyboard.press('1');
    await page.waitForTimeout(500);
    await hear();
    await page.waitForTimeout(1500);
    const sounding = await hear();
    assert.ok(sounding.count > 0.8 * 1.5 * 44100, `${sounding.count} samples in 1.5 s while sounding`);
    assert.equal(sounding.loudest, 0, 'the microphone heard while the program sounds');
    // Through headphones the guitar is heard meanwhile too.
    await page.check('#headphones');
    await hear();
    await page.waitForTimeout(1500);
    assert.ok((await hear()).loudest > 0.01, 'not heard through headphones');
    await page.keyboard.press('s');
  });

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

  test('quitting ends the program, and the page says how to start again', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('q');
    await page.keyboard.press('y');
    await page.waitForFunction(() => Module.fwHasEnded, null, { timeout: 5000 });
    assert.match(await page.textContent('#note'), /reload the page/);
  });
});

describe('files in the browser', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

  const savedFile = (page, name) =>
    page.evaluate((path) => {
      try {
        return new TextDecoder().decode(FS.readFile(path));
      } catch {
        return null;
      }
    }, '/fretwise/' + name);
  // Does what `act` does and waits until the page has saved its files to the browser's storage
  // after it.
  const savedAfter = async (page, act) => {
    const before = await page.evaluate(() => Module.fwSaves);
    await act();
    await page.waitForFunction((n) => Module.fwSaves > n && !Module.fwSavePending, before, { timeout: 5000 });
  };

  test('the bundled files are there on a first visit', async () => {
    const { page } = browser;
    await toMainMenu(page);
    assert.match(await savedFile(page, 'fretw.sup'), /^150\r?\n/);
    assert.ok((await savedFile(page, 'fretw.sng')).length > 100);
  });

  test('a setup file written is still there, and read, after the page is reloaded', async () => {
    const { page } = browser;
    await toMainMenu(page);
    // One faster, then written under the offered name.
    for (const key of ['o', '+', 'w']) await page.keyboard.press(key);
    await savedAfter(page, () => page.keyboard.press('Enter'));
    await page.reload();
    await waitForFirstFrame(page);
    assert.match(await savedFile(page, 'fretw.sup'), /^151\r\n/);
    await page.keyboard.press('Escape');
    await expectPicture(page, '/ref/main_menu.png');
    // The program read it at start: the options show the faster speed as the native program does.
    await page.keyboard.press('o');
    await expectPicture(page, '/ref/options_faster.png');
  });

  test('keys: typed text keeps its case, Backspace rubs out, Ctrl and Alt type nothing', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('o');
    await page.keyboard.press('w');
    for (let i = 0; i < 'fretw.sup'.length; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('My-Set');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Alt+b');
    await page.keyboard.type('xy');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('.sup');
    await savedAfter(page, () => page.keyboard.press('Enter'));
    const files = await page.evaluate(() => FS.readdir('/fretwise'));
    assert.ok(files.includes('My-Setx.sup'), `My-Setx.sup was not written: ${files}`);
    // Escape leaves the options menu: the main menu again.
    await page.keyboard.press('e');
    await expectPicture(page, '/ref/main_menu_after_writing.png');
  });

  // A standard MIDI file of format 1: a first track with the piece's name, tempo and a 3/4 time
  // signature, then tracks of notes (running status, and note-ons of velocity 0 as note-offs).
  const midiFile = (noteTracks) => {
    const big = (value, bytes) => Array.from({ length: bytes }, (_, i) => (value >> (8 * (bytes - 1 - i))) & 0xff);
    const text = (type, words) => [0x00, 0xff, type, words.length, ...Buffer.from(words)];
    const track = (events) => [...Buffer.from('MTrk'), ...big(events.length + 4, 4), ...events, 0x00, 0xff, 0x2f, 0x00];
    const first = track([...text(0x03, 'Waltz'), 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08]);
    const notes = noteTracks.map(([name, keys]) =>
      track([...text(0x03, name), ...keys.flatMap((key, i) => [i === 0 ? 0x00 : 0x00, ...(i === 0 ? [0x90] : []), key, 0x60, 0x83, 0x60, key, 0x00])]),
    );
    return Buffer.from([...Buffer.from('MThd'), ...big(6, 4), 0x00, 0x01, ...big(1 + notes.length, 2), ...big(480, 2), ...first, ...notes.flat()]);
  };

  test('a MIDI file dropped on the page becomes the song fretwise-import makes of it', async () => {
    const { page } = browser;
    await toMainMenu(page);
    const cases = [
      { name: 'waltz.mid', tracks: [['Tune', [52, 55, 57, 59, 60, 59, 57]]], track: null },
      // Two tracks of notes: the page asks which, as --track does.
      { name: 'duet.mid', tracks: [['High', [64, 67, 69]], ['Low', [40, 43, 45, 47]]], track: '2' },
    ];
    for (const { name, tracks, track } of cases) {
      const midi = join(references, name);
      writeFileSync(midi, midiFile(tracks));
      const song = join(references, name.replace('.mid', '.sng'));
      rmSync(song, { force: true });
      execFileSync(importer, [midi, ...(track ? ['--track', track] : []), '--song', '0', song], { stdio: 'ignore' });
      const asked = [];
      const answer = (dialog) => {
        asked.push(dialog.message());
        dialog.accept(track ?? '');
      };
      page.on('dialog', answer);
      await savedAfter(page, () => page.setInputFiles('#file', midi));
      page.off('dialog', answer);
      assert.equal(asked.length, track ? 1 : 0, `${name}: asked ${asked.length} times`);
      if (track) assert.match(asked[0], /Low/);
      const inPage = await page.evaluate((path) => Array.from(FS.readFile(path)), '/fretwise/' + name.replace('.mid', '.sng'));
      assert.deepEqual(Buffer.from(inPage), readFileSync(song), `${name}: the page's song file differs`);
    }
    // A MusicXML score is not read here, and the page says where it is.
    const score = join(root, 'tests/data/import/lesson.musicxml');
    await page.setInputFiles('#file', score);
    assert.match(await page.textContent('#note'), /fretwise-import on the desktop/);
  });

  test('a song file of ones own is loaded into the folder from the file button', async () => {
    const { page } = browser;
    await toMainMenu(page);
    const song = join(references, 'mine.sng');
    copyFileSync(join(root, 'data/fretw.sng'), song);
    await savedAfter(page, () => page.setInputFiles('#file', song));
    assert.equal(await savedFile(page, 'mine.sng'), await savedFile(page, 'fretw.sng'));
    assert.match(await page.textContent('#note'), /mine\.sng is stored/);
  });
});
