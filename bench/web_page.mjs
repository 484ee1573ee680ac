// The page's figures: its size, how soon a load shows the title, what the whole browser costs
// while the page waits in the main menu and while it plays, beside a blank page, and how soon the
// listening tuner reads a tone from the microphone. Headless Chromium through playwright-core (web/node_modules), the page served
// on the loopback. Prints "result KEY VALUE UNIT [WHERE]" lines for bench/run_table.py.
//
//   node bench/web_page.mjs [--loads N] [--seconds S]
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openBrowser, serve, toneWav, waitForFirstFrame } from '../web/tests/page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const page = process.env.FRETWISE_WEB_DIR ?? join(root, 'build-web');
const option = (name, otherwise) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : otherwise;
};
const loads = option('--loads', 10);
const seconds = option('--seconds', 10);
const result = (key, value, unit, where = '') => console.log(`result ${key} ${value} ${unit} ${where}`.trim());

// The whole browser's processor time so far, in ms, by the kind of process (the browser itself,
// the renderer, the GPU process, the audio service and the other utilities): every thread of every
// process under this one, from /proc, in nanoseconds run.
const readOr = (path, otherwise) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return otherwise; // a process or thread that ended on the way
  }
};
const kindOf = (pid) => {
  const line = readOr(`/proc/${pid}/cmdline`, '');
  const type = (line.match(/--type=([^\s\0]+)/) ?? [null, 'browser'])[1];
  if (type !== 'utility') return type === 'gpu-process' ? 'gpu' : type;
  return /--utility-sub-type=audio\./.test(line) ? 'audio' : 'utility';
};
const browserMs = () => {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readOr(`/proc/${name}/stat`, '');
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
  }
  const byKind = new Map();
  const below = [...(children.get(process.pid) ?? [])];
  while (below.length > 0) {
    const pid = below.pop();
    below.push(...(children.get(pid) ?? []));
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    let nanoseconds = 0;
    for (const task of tasks) nanoseconds += Number(readOr(`/proc/${pid}/task/${task}/schedstat`, '0').split(' ')[0]);
    const kind = kindOf(pid);
    byKind.set(kind, (byKind.get(kind) ?? 0) + nanoseconds / 1e6);
  }
  return byKind;
};
// The whole browser's share of one core over `ms`, in %, and what each kind of process took of it.
const browserShare = async (tab, ms) => {
  const before = browserMs();
  const started = Date.now();
  await tab.waitForTimeout(ms);
  const after = browserMs();
  const wall = Date.now() - started;
  let total = 0;
  const parts = [];
  for (const [kind, spent] of after) {
    const share = (100 * (spent - (before.get(kind) ?? 0))) / wall;
    total += share;
    parts.push([kind, share]);
  }
  parts.sort((a, b) => b[1] - a[1]);
  const shown = parts.filter(([, share]) => share >= 0.005);
  return { total, parts: shown.map(([kind, share]) => `${kind} ${share.toFixed(2)}`).join(', ') || 'nothing' };
};

let total = 0;
let totalGzip = 0;
for (const name of ['index.wasm', 'index.js']) {
  const bytes = readFileSync(join(page, name));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gzip;
  result(`size.${name}`, bytes.length, 'bytes', `${gzip} gzipped`);
}
result('size.total', total, 'bytes');
result('size.total_gzip', totalGzip, 'bytes');

const server = await serve(page);
const browser = await openBrowser();
try {
  // From the start of the navigation to the first picture drawn on the canvas, each load in a
  // fresh page of the same browser (the files come from its cache after the first).
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const tab = await browser.context.newPage();
    await tab.goto(server.url);
    await waitForFirstFrame(tab);
    times.push(await tab.evaluate(() => Module.fwFirstFrameMs));
    await tab.close();
  }
  result('load.cold', times[0].toFixed(1), 'ms', 'the first load, nothing cached');
  times.sort((a, b) => a - b);
  result('load.best', times[0].toFixed(1), 'ms');
  result('load.median', times[Math.floor(times.length / 2)].toFixed(1), 'ms', `${loads} loads`);
  result('load.worst', times[times.length - 1].toFixed(1), 'ms');
} finally {
  await browser.close();
}

// The whole browser, waiting in the main menu and while a scale plays, set against a blank page:
// each in a browser of its own, measured over the same stretches of time after that browser
// started. Both have settled from their start first (the browser's own start-up, and the page's
// title, its menu and the sound's rest after the key). A browser has work of its own at fixed
// times after its start, 30 to 32 s and 40 s in, a core's percent or two of a stretch of 10 s that
// holds it: the two browsers see it alike, but it varies, so the stretches keep clear of it where
// they are short enough.
const idleFromMs = 12000;
const playingFromMs = Math.max(idleFromMs + seconds * 1000 + 2000, seconds <= 15 ? 43000 : 0);
const startedBrowser = async () => {
  const opened = await openBrowser();
  const started = Date.now();
  // Until `ms` after the start.
  opened.until = async (ms) => {
    const left = started + ms - Date.now();
    if (left > 0) await opened.page.waitForTimeout(left);
  };
  return opened;
};
const blank = await startedBrowser();
try {
  await blank.page.goto('about:blank');
  await blank.until(idleFromMs);
  const idle = await browserShare(blank.page, seconds * 1000);
  result('blank.browser', idle.total.toFixed(3), '%', `${seconds} s of a blank page: ${idle.parts}`);
  await blank.until(playingFromMs);
  const later = await browserShare(blank.page, seconds * 1000);
  result('blank_later.browser', later.total.toFixed(3), '%', `the next ${seconds} s: ${later.parts}`);
} finally {
  await blank.close();
}

const pageBrowser = await startedBrowser();
try {
  // Waiting in the main menu: the main thread's busy time over `seconds`, as a share of one core.
  const tab = pageBrowser.page;
  await tab.goto(server.url);
  await waitForFirstFrame(tab);
  await tab.keyboard.press('Escape');
  // The title takes the key once its tunnel is drawn, about 3.6 s in; then the menu is drawn, and
  // the sound, started by the key, rests once it has had nothing to play for a while.
  await pageBrowser.until(idleFromMs);
  if (!(await tab.evaluate(() => Module.fwAudio.resting))) console.log('the sound is not resting in the main menu');
  const session = await pageBrowser.context.newCDPSession(tab);
  await session.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    const value = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
    return { task: value('TaskDuration'), script: value('ScriptDuration'), frames: await tab.evaluate(() => Module.fwFrames) };
  };
  const before = await busy();
  const started = Date.now();
  const idleBrowser = await browserShare(tab, seconds * 1000);
  const after = await busy();
  const wall = (Date.now() - started) / 1000;
  result('idle.cpu', ((100 * (after.task - before.task)) / wall).toFixed(3), '%', `${seconds} s in the main menu`);
  result('idle.script', ((100 * (after.script - before.script)) / wall).toFixed(3), '%');
  result('idle.frames', after.frames - before.frames, 'frames');
  result('idle.browser', idleBrowser.total.toFixed(3), '%', `the whole browser: ${idleBrowser.parts}`);

  // A scale playing: the synthesiser rendering, a picture a note.
  await tab.keyboard.press('s');
  await tab.keyboard.press('p');
  await pageBrowser.until(playingFromMs);
  const playingBefore = await busy();
  const playingStarted = Date.now();
  const playingBrowser = await browserShare(tab, seconds * 1000);
  const playingAfter = await busy();
  const playingWall = (Date.now() - playingStarted) / 1000;
  result('playing.cpu', ((100 * (playingAfter.task - playingBefore.task)) / playingWall).toFixed(3), '%',
    `${seconds} s of a scale`);
  result('playing.frames', playingAfter.frames - playingBefore.frames, 'frames');
  result('playing.browser', playingBrowser.total.toFixed(3), '%', `the whole browser: ${playingBrowser.parts}`);
} finally {
  await pageBrowser.close();
}

// Listening: the tuner's first reading of a steady tone (the open A string) from Chromium's fake
// microphone, in a browser of its own: from the microphone's stream given to the page, and from
// the key, to the first picture with the tuner's needle.
const folder = mkdtempSync(join(tmpdir(), 'fretwise-bench-'));
const tone = join(folder, 'a2.wav');
writeFileSync(tone, toneWav(110, 4));
const listening = await openBrowser({ microphone: tone });
try {
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    const tab = await listening.context.newPage();
    await tab.goto(server.url);
    await waitForFirstFrame(tab);
    await tab.keyboard.press('Escape');
    await tab.waitForTimeout(4500);
    await tab.keyboard.press('t');
    await tab.waitForTimeout(500);
    await tab.evaluate(() => {
      window.fwTimes = { key: performance.now() };
      const ask = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
      navigator.mediaDevices.getUserMedia = (constraints) => ask(constraints).then((stream) => {
        window.fwTimes.stream = performance.now();
        return stream;
      });
      // The needle: yellow, or light green in tune, in the meter's box.
      const draw = Module.fwDraw;
      Module.fwDraw = (rgba, width, height) => {
        draw(rgba, width, height);
        if (window.fwTimes.needle !== undefined) return;
        for (let y = 84; y <= 117; ++y) {
          for (let x = 300; x <= 474; ++x) {
            const at = (y * width + x) * 4;
            if (rgba[at + 1] === 0xff && rgba[at + 2] === 0x55 && (rgba[at] === 0xff || rgba[at] === 0x55)) {
              window.fwTimes.needle = performance.now();
              return;
            }
          }
        }
      };
    });
    await tab.keyboard.press('l');
    await tab.waitForFunction(() => window.fwTimes.needle !== undefined, null, { timeout: 20000 });
    firsts.push(await tab.evaluate(() => window.fwTimes));
    await tab.close();
  }
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const fromStream = firsts.map((t) => t.needle - t.stream);
  const fromKey = firsts.map((t) => t.needle - t.key);
  result('listening.first_reading', median(fromStream).toFixed(0), 'ms',
    `median of ${firsts.length}, from the microphone's stream given to the page; worst ${Math.max(...fromStream).toFixed(0)}`);
  result('listening.first_reading_from_key', median(fromKey).toFixed(0), 'ms', 'from the key l');
  result('listening.microphone_opening', median(firsts.map((t) => t.stream - t.key)).toFixed(0), 'ms',
    'from the key to the stream');
} finally {
  await listening.close();
  rmSync(folder, { recursive: true, force: true });
  server.close();
}
