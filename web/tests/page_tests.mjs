// What the page's tests in a real browser share: Debian's Chromium, headless, driven by
// playwright-core. The pictures are compared pixel for pixel with the native program's: the
// reviewed golden pictures, and pictures the headless driver draws for this run. The tests are in
// several files (browser_*_test.mjs), one ctest test each, so that they run side by side:
//
//   node --test web/tests/browser_screens_test.mjs
// with FRETWISE_WEB_DIR (the built page), FRETWISE_HEADLESS (the native headless driver),
// FRETWISE_IMPORT (fretwise-import) and, optionally, FRETWISE_WEB_SHOTS (a folder for screenshots
// of the page).
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, waitForFirstFrame, waitForPicture } from './page_driver.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageFolder = process.env.FRETWISE_WEB_DIR ?? join(root, 'build-web');
const headless = process.env.FRETWISE_HEADLESS ?? join(root, 'build/fretwise-headless');
export const importer = process.env.FRETWISE_IMPORT ?? join(root, 'build/tools/import/fretwise-import');
const shots = process.env.FRETWISE_WEB_SHOTS;
export const kRate = 48000;

// Pictures of the native program drawn by the headless driver, for screens without a golden one.
export const references = mkdtempSync(join(tmpdir(), 'fretwise-web-references-'));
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
export function drawReference(script, files = {}) {
  const folder = mkdtempSync(join(references, 'run-'));
  for (const name of ['fretw.sng', 'fretw.sup']) copyFileSync(join(root, 'data', name), join(folder, name));
  for (const [name, from] of Object.entries(files)) copyFileSync(from, join(folder, name));
  execFileSync(headless, ['--dir', folder], { input: script, cwd: references });
}

// The page and the pictures on a server of the test file's own, for all its tests: server.url.
export const server = { url: '' };
export function servePage() {
  let serving;
  before(async () => {
    drawReferences();
    serving = await serve(pageFolder, { '/golden/': join(root, 'tests/data'), '/ref/': references });
    server.url = serving.url;
  });
  after(() => {
    serving.close();
    rmSync(references, { recursive: true, force: true });
  });
}

export async function shoot(page, name) {
  if (shots) await page.locator('#screen').screenshot({ path: join(shots, name + '.png') });
}

// The whole page, its bar with the note too.
export async function shootPage(page, name) {
  if (shots) await page.screenshot({ path: join(shots, name + '.png') });
}

export async function expectPicture(page, url, timeoutMs = 10000, ignore = null) {
  const differing = await waitForPicture(page, url, timeoutMs, ignore);
  if (differing !== 0) {
    const actual = join(shots ?? tmpdir(), url.replace(/^.*\//, '').replace(/\.png$/, '.actual.png'));
    await page.locator('#screen').screenshot({ path: actual });
    assert.fail(`${url}: the closest frame shown had ${differing} pixels different; the page showed ${actual}`);
  }
}

// From a fresh load to the main menu.
export async function toMainMenu(page) {
  await page.goto(server.url);
  await waitForFirstFrame(page);
  await page.keyboard.press('Escape');
  await expectPicture(page, '/ref/main_menu.png');
}

// The files of the page in the browser's storage, and files loaded into it.
export const savedFile = (page, name) =>
  page.evaluate((path) => {
    try {
      return new TextDecoder().decode(FS.readFile(path));
    } catch {
      return null;
    }
  }, '/fretwise/' + name);
// Does what `act` does and waits until the page has saved its files to the browser's storage
// after it.
export const savedAfter = async (page, act) => {
  const before = await page.evaluate(() => Module.fwSaves);
  await act();
  await page.waitForFunction((n) => Module.fwSaves > n && !Module.fwSavePending, before, { timeout: 5000 });
};


// A standard MIDI file of format 1: a first track with the piece's name (none when null), tempo
// and a 3/4 time signature, then tracks of notes, each named unless its name is null (running
// status, and note-ons of velocity 0 as note-offs).
export const midiFile = (noteTracks, title = 'Waltz') => {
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
export const drop = (page, name, bytes) =>
  page.evaluate(({ name, bytes }) => {
    const files = new DataTransfer();
    files.items.add(new File([new Uint8Array(bytes)], name));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  }, { name, bytes: Array.from(bytes) });
// The page's file as it is stored.
export const storedBytes = async (page, name) =>
  Buffer.from(await page.evaluate((path) => Array.from(FS.readFile(path)), '/fretwise/' + name));
// Does what `act` does, a load of a file, answering the page's questions (confirm or prompt) with
// `answer` (true, false or a text) until the load is done; what was asked.
export const answering = async (page, answer, act) => {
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
