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

// A static server for `folder` on a free loopback port, plus /golden/NAME.png from `goldenFolder`.
export async function serve(folder, goldenFolder) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.startsWith('/golden/')
      ? join(goldenFolder, normalize(path.slice('/golden/'.length)))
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
// could not start). The fake media device gives the microphone a tone, without asking.
export async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'fretwise-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 1400, height: 1100 },
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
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
