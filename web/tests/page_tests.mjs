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
  canvasPixels,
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

// A reference picture drawn during a test, in a folder of the bundled files and the given ones:
// served as /ref/NAME.
function drawReference(script, files = {}) {
  const folder = mkdtempSync(join(references, 'run-'));
  for (const name of ['fretw.sng', 'fretw.sup']) copyFileSync(join(root, 'data', name), join(folder, name));
  for (const [name, from] of Object.entries(files)) copyFileSync(from, join(folder, name));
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

// The whole page, its bar with the note too.
async function shootPage(page, name) {
  if (shots) await page.screenshot({ path: join(shots, name + '.png') });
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
      await page.waitForTimeout(500);
      await shoot(page, 'listening_' + microphone);
      const pixels = await canvasPixels(page);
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

  // A standard MIDI file of format 1: a first track with the piece's name (none when null), tempo
  // and a 3/4 time signature, then tracks of notes, each named unless its name is null (running
  // status, and note-ons of velocity 0 as note-offs).
  const midiFile = (noteTracks, title = 'Waltz') => {
    const big = (value, bytes) => Array.from({ length: bytes }, (_, i) => (value >> (8 * (bytes - 1 - i))) & 0xff);
    const text = (type, words) => (words === null ? [] : [0x00, 0xff, type, words.length, ...Buffer.from(words)]);
    const track = (events) => [...Buffer.from('MTrk'), ...big(events.length + 4, 4), ...events, 0x00, 0xff, 0x2f, 0x00];
    const first = track([...text(0x03, title), 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08]);
    const notes = noteTracks.map(([name, keys]) =>
      track([...text(0x03, name), ...keys.flatMap((key, i) => [i === 0 ? 0x00 : 0x00, ...(i === 0 ? [0x90] : []), key, 0x60, 0x83, 0x60, key, 0x00])]),
    );
    return Buffer.from([...Buffer.from('MThd'), ...big(6, 4), 0x00, 0x01, ...big(1 + notes.length, 2), ...big(480, 2), ...first, ...notes.flat()]);
  };
  // A file dropped on the page, as the browser hands it over.
  const drop = (page, name, bytes) =>
    page.evaluate(({ name, bytes }) => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], name));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, { name, bytes: Array.from(bytes) });
  // The page's file as it is stored.
  const storedBytes = async (page, name) =>
    Buffer.from(await page.evaluate((path) => Array.from(FS.readFile(path)), '/fretwise/' + name));
  // Does what `act` does, a load of a file, answering the page's questions (confirm or prompt) with
  // `answer` (true, false or a text) until the load is done; what was asked.
  const answering = async (page, answer, act) => {
    const asked = [];
    const onDialog = (dialog) => {
      asked.push(dialog.message());
      if (answer === false) dialog.dismiss();
      else dialog.accept(answer === true ? undefined : answer);
    };
    page.on('dialog', onDialog);
    try {
      await act();
      await page.evaluate(() => Module.fwLoaded);
    } finally {
      page.off('dialog', onDialog);
    }
    return asked;
  };

  test('a MIDI file dropped on the page becomes the song fretwise-import makes of it', async () => {
    const { page } = browser;
    await toMainMenu(page);
    const cases = [
      { name: 'waltz.mid', tracks: [['Tune', [52, 55, 57, 59, 60, 59, 57]]], track: null },
      // Nothing named in it: the song is titled by the file's name, as on the desktop.
      { name: 'lullaby.mid', tracks: [[null, [57, 59, 60]]], title: null, track: null },
      // Two tracks of notes: the page asks which, as --track does.
      { name: 'duet.mid', tracks: [['High', [64, 67, 69]], ['Low', [40, 43, 45, 47]]], track: '2' },
    ];
    for (const { name, tracks, title, track } of cases) {
      const midi = join(references, name);
      writeFileSync(midi, midiFile(tracks, title));
      const song = join(references, name.replace('.mid', '.sng'));
      rmSync(song, { force: true });
      execFileSync(importer, [name, ...(track ? ['--track', track] : []), '--song', '0', song], { stdio: 'ignore', cwd: references });
      const asked = [];
      const answer = (dialog) => {
        asked.push(dialog.message());
        dialog.accept(track ?? '');
      };
      page.on('dialog', answer);
      await savedAfter(page, () => page.setInputFiles('#file', midi));
      page.off('dialog', answer);
      assert.equal(asked.length, track ? 1 : 0, `${name}: asked ${asked.length} times`);
      if (track) assert.match(asked[0], new RegExp(`^${name}: MIDI file, 3 tracks[^]*Low`));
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

  // The hint after a load names the keys that read the file: the song file's field holds the name
  // read last, so it is rubbed out first. After a MIDI file, reading its song file selects the
  // song made, though another song was selected before; the song menu and the list then look as
  // in the native program once that song is picked there.
  test('after a MIDI load the hint reads the new song file, and its song is then selected', async () => {
    const { page } = browser;
    const midi = join(references, 'tune.mid');
    writeFileSync(midi, midiFile([[null, [52, 55, 57, 59]]], null));
    const song = join(references, 'tune.sng');
    rmSync(song, { force: true });
    execFileSync(importer, ['tune.mid', '--song', '0', 'tune.sng'], { stdio: 'ignore', cwd: references });
    drawReference(`key esc\nwait 1\nkey p\nkey m\nkey 3\nkey r\n${'key bs\n'.repeat(9)}type tune.sng\nkey enter\n` +
      'key m\nkey 0\nwait 0.5\nshot song_menu_after_midi.png\nkey m\nwait 0.5\nshot song_list_after_midi.png\n', { 'tune.sng': song });
    await toMainMenu(page);
    // Song 3 of the bundled file is selected.
    for (const key of ['p', 'm', '3', 'e']) await page.keyboard.press(key);
    await savedAfter(page, () => page.setInputFiles('#file', midi));
    const hint = await page.textContent('#note');
    await shootPage(page, 'page_after_midi_load');
    const keys = hint.match(/in Song Practice \(p\) press r, rub out (\S+) with Backspace \((\d+) times\), type (\S+) and press Enter\./);
    assert.ok(keys, hint);
    assert.deepEqual([keys[1], keys[2], keys[3]], ['fretw.sng', '9', 'tune.sng']);
    await page.keyboard.press('p');
    await page.keyboard.press('r');
    for (let i = 0; i < Number(keys[2]); ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type(keys[3]);
    await page.keyboard.press('Enter');
    await expectPicture(page, '/ref/song_menu_after_midi.png');
    await shoot(page, 'song_menu_after_midi');
    await page.keyboard.press('m');
    await expectPicture(page, '/ref/song_list_after_midi.png');
    await shoot(page, 'song_list_after_midi');
    await page.keyboard.press('Escape');
    // Loaded again, the file read last is offered: Enter alone reads it.
    await savedAfter(page, () => answering(page, true, () => page.setInputFiles('#file', midi)));
    assert.match(await page.textContent('#note'), /in Song Practice \(p\) press r, then Enter\./);
  });

  // The program's own files, or any stored one, are replaced only when the user says so; a MIDI
  // file goes into song 0 of the song file of its name, the file's other songs kept, as
  // fretwise-import does.
  test('a dropped file replaces a stored one only when the user agrees; a MIDI file keeps the other songs', async () => {
    const { page } = browser;
    await toMainMenu(page);
    const bundled = await storedBytes(page, 'fretw.sng');
    // fretw.mid into the bundled ten-song file: refused, then agreed.
    const midi = midiFile([['Tune', [52, 55, 57, 59, 60]]]);
    const folder = mkdtempSync(join(references, 'drop-'));
    writeFileSync(join(folder, 'fretw.mid'), midi);
    writeFileSync(join(folder, 'fretw.sng'), bundled);
    execFileSync(importer, ['fretw.mid', '--song', '0', 'fretw.sng'], { stdio: 'ignore', cwd: folder });
    const asked = await answering(page, false, () => drop(page, 'fretw.mid', midi));
    await page.waitForFunction(() => /as it was/.test(document.getElementById('note').textContent));
    assert.equal(asked.length, 1);
    assert.match(asked[0], /^fretw\.sng is stored here, with a song 0 of its own: replace that song with fretw\.mid\?/);
    assert.deepEqual(await storedBytes(page, 'fretw.sng'), bundled);
    await savedAfter(page, () => answering(page, true, () => drop(page, 'fretw.mid', midi)));
    const merged = await storedBytes(page, 'fretw.sng');
    assert.deepEqual(merged, readFileSync(join(folder, 'fretw.sng')), 'not the song file fretwise-import makes');
    assert.ok(merged.length > 4000, `${merged.length} bytes: the other songs are gone`);
    // A new MIDI file's song file is made without asking.
    assert.deepEqual(await answering(page, true, () => savedAfter(page, () => drop(page, 'fresh.mid', midi))), []);
    // Song files and setup files of a stored name.
    for (const [name, bytes] of [
      ['fretw.sup', Buffer.from('150\r\n2\r\n0\r\n"forward"\r\n0\r\n1\r\n"N"\r\n0\r\n"Ionian"\r\n')],
      ['fretw.sng', Buffer.from(bundled.toString('latin1').replace(/^"[^"]*"/, '"Mine"'), 'latin1')],
    ]) {
      const before = await storedBytes(page, name);
      const refused = await answering(page, false, () => drop(page, name, bytes));
      await page.waitForFunction(() => /as it was/.test(document.getElementById('note').textContent));
      assert.deepEqual(refused, [`${name} is stored here already: replace it with the file loaded?`]);
      assert.deepEqual(await storedBytes(page, name), before, `${name} replaced though refused`);
      await savedAfter(page, () => answering(page, true, () => drop(page, name, bytes)));
      assert.deepEqual(await storedBytes(page, name), bytes, `${name} not replaced though agreed`);
    }
  });

  // A file larger than the program or the importer reads is refused by its size, before the page
  // reads a byte of it. Sizes of gigabytes come from a file that only says it is that large.
  test('a dropped file too large for the program is refused with its words, unread', async () => {
    const { page } = browser;
    await toMainMenu(page);
    const dropOfSize = (name, size) =>
      page.evaluate(({ name, size }) => {
        window.readDropped = false;
        const file = { name, size, arrayBuffer: () => { window.readDropped = true; return new Promise(() => {}); } };
        const event = new Event('drop', { bubbles: true, cancelable: true });
        Object.defineProperty(event, 'dataTransfer', { value: { files: [file] } });
        document.dispatchEvent(event);
        return { said: document.getElementById('note').textContent, read: window.readDropped, stored: FS.analyzePath('/fretwise/' + name).exists };
      }, { name, size });
    // What fretwise-import says of a MIDI file that large, run on one.
    const importerSays = (name, size) => {
      const folder = mkdtempSync(join(references, 'large-'));
      writeFileSync(join(folder, name), Buffer.concat([Buffer.from('MThd'), Buffer.alloc(size - 4)]));
      try {
        execFileSync(importer, [name, '--list'], { cwd: folder, stdio: 'pipe' });
        return 'read';
      } catch (error) {
        return error.stderr.toString().trim();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    };
    const kMB = 1 << 20;
    for (const [name, size, words] of [
      ['huge.sng', 900e6, /^huge\.sng: larger than 16 MB, more than any song file holds: not stored/],
      ['huge.sng', 1.5e9, /^huge\.sng: larger than 16 MB/],
      ['long.sng', 16 * kMB + 1, /^long\.sng: larger than 16 MB/],
      ['long.sup', kMB + 1, /^long\.sup: larger than 1 MB, more than any setup file holds: not stored/],
      ['long.mid', 4 * kMB + 1, importerSays('long.mid', 4 * kMB + 1)],
      ['huge.mid', 32 * kMB + 1, importerSays('huge.mid', 32 * kMB + 1)],
      ['huge.mid', 1.5e9, /^fretwise-import: huge\.mid: larger than 32 MB, more than any melody needs: not read$/],
    ]) {
      const { said, read, stored } = await dropOfSize(name, size);
      if (typeof words === 'string') assert.equal(said, words, `${name} of ${size} bytes`);
      else assert.match(said, words, `${name} of ${size} bytes`);
      assert.deepEqual({ read, stored }, { read: false, stored: false }, `${name} of ${size} bytes`);
    }
    assert.equal(await page.evaluate(() => Module.fwHasEnded), false);
  });

  // The picker offers the files the page reads, and says where a MusicXML score is read.
  test('the file button offers song, MIDI and setup files, and names the desktop for MusicXML', async () => {
    const { page } = browser;
    await toMainMenu(page);
    assert.equal(await page.getAttribute('#file', 'accept'), '.sng,.mid,.midi,.sup');
    assert.match(await page.getAttribute('#load', 'title'), /MusicXML scores are read by fretwise-import on the desktop/);
  });

  // Two tabs of one browser: each saves only the files it wrote, so neither takes away what the
  // other stored; each says that the other is open.
  test('two tabs keep each other\'s files', async () => {
    const { page, context } = browser;
    await toMainMenu(page);
    const other = await context.newPage();
    try {
      await other.goto(server.url);
      await waitForFirstFrame(other);
      await other.keyboard.press('Escape');
      const song = join(references, 'theirs.sng');
      copyFileSync(join(root, 'data/fretw.sng'), song);
      await savedAfter(other, () => other.setInputFiles('#file', song));
      // The setup file, one faster, written in the first tab.
      for (const key of ['o', '+', 'w']) await page.keyboard.press(key);
      await savedAfter(page, () => page.keyboard.press('Enter'));
      await page.keyboard.press('e');
      await page.reload();
      await waitForFirstFrame(page);
      assert.ok(await savedFile(page, 'theirs.sng'), 'theirs.sng, stored by the other tab, is gone');
      assert.match(await savedFile(page, 'fretw.sup'), /^151\r\n/);
      // The reloaded tab has said it is there, and each says the other is open.
      for (const tab of [page, other])
        await tab.waitForFunction(() => /open in another tab too/.test(document.getElementById('note').textContent), null, { timeout: 5000 });
    } finally {
      await other.close();
    }
  });
});
