// The page's figures: its size, how soon a load shows the title, and what it costs while it waits
// in the main menu. Headless Chromium through playwright-core (web/node_modules), the page served
// on the loopback. Prints "result KEY VALUE UNIT [WHERE]" lines for bench/run_table.py.
//
//   node bench/web_page.mjs [--loads N] [--seconds S]
import { readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openBrowser, serve, waitForFirstFrame } from '../web/tests/page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const page = process.env.FRETWISE_WEB_DIR ?? join(root, 'build-web');
const option = (name, otherwise) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : otherwise;
};
const loads = option('--loads', 10);
const seconds = option('--seconds', 10);
const result = (key, value, unit, where = '') => console.log(`result ${key} ${value} ${unit} ${where}`.trim());

// The whole browser's processor time so far, in ms: every thread of every process under this one
// (the browser, its renderers, GPU and audio service), from /proc, in nanoseconds run.
const readOr = (path, otherwise) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return otherwise; // a process or thread that ended on the way
  }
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
  let nanoseconds = 0;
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
    for (const task of tasks) nanoseconds += Number(readOr(`/proc/${pid}/task/${task}/schedstat`, '0').split(' ')[0]);
  }
  return nanoseconds / 1e6;
};
// The whole browser's share of one core over `ms`, in %.
const browserShare = async (tab, ms) => {
  const before = browserMs();
  const started = Date.now();
  await tab.waitForTimeout(ms);
  return (100 * (browserMs() - before)) / (Date.now() - started);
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

  // A blank page, the whole browser: what the page's own figures below are set against.
  const tab = browser.page;
  await tab.goto('about:blank');
  await tab.waitForTimeout(2000);
  result('blank.browser', (await browserShare(tab, seconds * 1000)).toFixed(3), '%', `${seconds} s of a blank page`);

  // Waiting in the main menu: the main thread's busy time over `seconds`, as a share of one core.
  await tab.goto(server.url);
  await waitForFirstFrame(tab);
  await tab.keyboard.press('Escape');
  // The title takes the key once its tunnel is drawn, about 3.6 s in; then the menu is drawn.
  await tab.waitForTimeout(6000);
  const session = await browser.context.newCDPSession(tab);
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
  result('idle.browser', idleBrowser.toFixed(3), '%', 'the whole browser');

  // A scale playing: the synthesiser rendering, a picture a note.
  await tab.keyboard.press('s');
  await tab.keyboard.press('p');
  await tab.waitForTimeout(1000);
  const playingBefore = await busy();
  const playingStarted = Date.now();
  const playingBrowser = await browserShare(tab, seconds * 1000);
  const playingAfter = await busy();
  const playingWall = (Date.now() - playingStarted) / 1000;
  result('playing.cpu', ((100 * (playingAfter.task - playingBefore.task)) / playingWall).toFixed(3), '%',
    `${seconds} s of a scale`);
  result('playing.browser', playingBrowser.toFixed(3), '%', 'the whole browser');
} finally {
  await browser.close();
  server.close();
}
