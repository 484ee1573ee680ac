// The page's files in the browser's storage: there on a first visit, kept across a reload and
// beside another tab's, and names typed for them (page_tests.mjs says how they run).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitForFirstFrame, openBrowser } from './page_driver.mjs';
import {
  expectPicture,
  references,
  root,
  savedAfter,
  savedFile,
  server,
  servePage,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe('files in the browser', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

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

  test('a quiz round is kept in the practice log, and the log is still there after a reload', async () => {
    const { page } = browser;
    await toMainMenu(page);
    await page.keyboard.press('f');
    await page.keyboard.press('n');
    for (let question = 1; question <= 10; ++question) {
      await page.keyboard.press('c');
      await page.keyboard.press('Enter');
      await page.waitForTimeout(100);
      // The last answer's space ends the round: its record is written, and the page saves it.
      if (question < 10) {
        await page.keyboard.press('Space');
        await page.waitForTimeout(100);
      } else {
        await savedAfter(page, () => page.keyboard.press('Space'));
      }
    }
    await page.reload();
    await waitForFirstFrame(page);
    const log = await savedFile(page, 'fretw-log.csv');
    assert.match(log, /^when,kind,activity,what,instrument,tuning,speed,runs,notes,right,wrong,seconds,/);
    assert.match(log, /\n\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,run,quiz neck,Notes on the neck,6-string guitar,Standard,\d+,1,10,/);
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
    // The speed stored so far, whatever the tests before have written.
    const speed = Number((await savedFile(page, 'fretw.sup')).split('\r\n')[0]);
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
      assert.ok((await savedFile(page, 'fretw.sup')).startsWith(`${speed + 1}\r\n`), 'the setup file written is gone');
      // The reloaded tab has said it is there, and each says the other is open.
      for (const tab of [page, other])
        await tab.waitForFunction(() => /open in another tab too/.test(document.getElementById('note').textContent), null, { timeout: 5000 });
    } finally {
      await other.close();
    }
  });
});
