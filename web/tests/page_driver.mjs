// Serves a built page on the loopback and opens it in Debian's Chromium, headless, in a profile of
// its own: what the browser tests and the page's benchmark share.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// A static server for `folder` on a free loopback port; `extra` maps further prefixes to folders
// ({ '/golden/': 'tests/data' }), for the pictures the tests compare with.
export async function serve(folder, extra = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const prefix = Object.keys(extra).find((start) => path.startsWith(start));
    const file = prefix
      ? join(extra[prefix], normalize(path.slice(prefix.length)))
      : join(folder, normalize(path === '/' ? 'index.html' : path.slice(1)));
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream' });
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // try the next name
    }
  }
  return null;
}

// Chromium headless in a fresh profile; the sandbox is left off by playwright itself (as root it
// could not start). The fake media device gives the microphone a tone, without asking; or, with
// `microphone` the path of a WAV file, that file's sound, over and over.
export async function openBrowser({ microphone } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'fretwise-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 1400, height: 1100 },
    timezoneId: 'UTC',
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
      ...(microphone ? [`--use-file-for-fake-audio-capture=${microphone}`] : []),
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Until the page has drawn its first frame.
export async function waitForFirstFrame(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.fwFrames > 0, null, { timeout: 20000 });
}

// The canvas as 640 x 480 RGBA bytes.
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 640, 480).data);
  });
}

// Watches every frame the page draws for one picture, from the moment it is asked for: each frame
// is read back from the canvas and compared pixel for pixel with the PNG at `url`. Resolves with
// the number of pixels that differ in the closest frame seen (0 when the picture was shown).
// Pixels inside `ignore` ({ left, top, right, bottom }, inclusive) are not compared.
export async function waitForPicture(page, url, timeoutMs, ignore = null) {
  return page.evaluate(
    async ({ url, timeoutMs, ignore }) => {
      const image = await createImageBitmap(await (await fetch(url)).blob());
      const scratch = new OffscreenCanvas(640, 480).getContext('2d');
      scratch.drawImage(image, 0, 0);
      const expected = scratch.getImageData(0, 0, 640, 480).data;
      const canvas = document.getElementById('screen');
      const differing = () => {
        const shown = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
        let count = 0;
        for (let i = 0; i < shown.length; i += 4) {
          if (ignore) {
            const x = (i / 4) % 640;
            const y = Math.floor(i / 4 / 640);
            if (x >= ignore.left && x <= ignore.right && y >= ignore.top && y <= ignore.bottom) continue;
          }
          if (shown[i] !== expected[i] || shown[i + 1] !== expected[i + 1] || shown[i + 2] !== expected[i + 2]) ++count;
        }
        return count;
      };
      return new Promise((resolve) => {
        const draw = Module.fwDraw;
        let closest = differing();
        const finish = () => {
          Module.fwDraw = draw;
          clearTimeout(timer);
          resolve(closest);
        };
        const timer = setTimeout(finish, timeoutMs);
        if (closest === 0) return finish();
        Module.fwDraw = (...frame) => {
          draw(...frame);
          closest = Math.min(closest, differing());
          if (closest === 0) finish();
        };
      });
    },
    { url, timeoutMs, ignore },
  );
}

// The sound handed to Web Audio since the tap was opened, as one run of samples from `first`, the
// timeline frame of its first sample; frames no buffer covered are silence. Also says whether
// the buffers followed one another without a frame missing or twice.
export async function openTap(page) {
  await page.evaluate(() => {
    Module.fwAudio.tap = [];
  });
}
// Until the tap holds `frames` frames from the first sound in it on (the sound clock's pace, however
// fast the machine is).
export async function waitForSound(page, frames, timeoutMs = 20000) {
  await page.waitForFunction(
    (frames) => {
      const tap = Module.fwAudio.tap;
      const heard = tap.find((block) => block.samples.some((sample) => Math.abs(sample) > 1e-4));
      if (heard === undefined) return false;
      const last = tap[tap.length - 1];
      return last.frame + last.samples.length - heard.frame >= frames;
    },
    frames,
    { timeout: timeoutMs, polling: 50 },
  );
}
export async function readTap(page) {
  const blocks = await page.evaluate(() => {
    const tap = Module.fwAudio.tap;
    Module.fwAudio.tap = null;
    return tap;
  });
  if (blocks.length === 0) return { first: 0, samples: new Float32Array(0), contiguous: true };
  const first = blocks[0].frame;
  const last = blocks[blocks.length - 1];
  const samples = new Float32Array(last.frame + last.samples.length - first);
  let contiguous = true;
  let next = first;
  for (const block of blocks) {
    // A buffer may follow silence (nothing is rendered then), but never overlap what came before.
    if (block.frame < next) contiguous = false;
    samples.set(block.samples, block.frame - first);
    next = block.frame + block.samples.length;
  }
  return { first, samples, contiguous };
}

// The pitch of samples[from, to): rising zero crossings, each placed between its two samples.
export function pitchHz(samples, from, to, rate = 48000) {
  const crossings = [];
  for (let i = Math.max(1, Math.round(from)); i < Math.round(to); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push(i - 1 + -samples[i - 1] / (samples[i] - samples[i - 1]));
  }
  if (crossings.length < 2) return 0;
  return ((crossings.length - 1) * rate) / (crossings[crossings.length - 1] - crossings[0]);
}

export function firstSound(samples, from = 0) {
  for (let i = Math.round(from); i < samples.length; ++i) if (Math.abs(samples[i]) > 1e-4) return i;
  return -1;
}

export function loudest(samples, from, to) {
  let peak = 0;
  for (let i = Math.max(0, Math.round(from)); i < Math.min(Math.round(to), samples.length); ++i) peak = Math.max(peak, Math.abs(samples[i]));
  return peak;
}

// A WAV file (16-bit mono PCM at `rate`) of a steady tone at `hz` with its first five partials, the
// upper ones weaker, at about -8 dBFS peak: for Chromium's fake microphone
// (openBrowser({ microphone })), which plays it over and over.
export function toneWav(hz, seconds, rate = 44100) {
  const frames = Math.round(seconds * rate);
  const bytes = Buffer.alloc(44 + 2 * frames);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + 2 * frames, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20); // PCM
  bytes.writeUInt16LE(1, 22); // mono
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(2 * rate, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(2 * frames, 40);
  for (let i = 0; i < frames; ++i) {
    let value = 0;
    for (let k = 1; k <= 5; ++k) value += (0.25 / k) * Math.sin((2 * Math.PI * hz * k * i) / rate);
    bytes.writeInt16LE(Math.round(Math.max(-1, Math.min(1, value)) * 32767), 44 + 2 * i);
  }
  return bytes;
}
