// Files loaded into the page, from the file button or dropped on it: song, setup and MIDI files,
// replacing a stored one only when asked, refused when too large (page_tests.mjs says how they
// run).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser } from './page_driver.mjs';
import {
  answering,
  drawReference,
  drop,
  expectPicture,
  importer,
  midiFile,
  references,
  root,
  savedAfter,
  savedFile,
  servePage,
  shoot,
  shootPage,
  storedBytes,
  toMainMenu,
} from './page_tests.mjs';

servePage();

describe('files loaded into the page', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => browser.close());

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
});
