// What the page's tests share: the page served on this machine and a headless Chromium, the
// system's own (chromium on PATH, or the one $CHROMIUM names), driven through playwright-core.
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

import {chromium} from 'playwright-core';

import {serveFolder} from '../../scripts/serve-web.mjs';

export const webDir = process.env.WEB_DIR;
export const showDir = process.env.SHOW_DIR;
export const sourceDir = process.env.SOURCE_DIR;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (install it, or name it in $CHROMIUM)');
}

// The flags keep Chromium from reaching for the network on its own; the sandbox stays on except
// for root, as whom Chromium does not start with it.
export async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: findChromium(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...extraArgs,
    ],
  });
}

// Serves folder and returns its address and a way to stop.
export async function serve(folder = webDir) {
  const server = await serveFolder(folder);
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

export async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  return {page, problems};
}

export const pageState = (page) => page.evaluate(() => window.morkanth.state());

// Polls the page's state until test(state) holds; fails after seconds.
export async function waitForState(page, test, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const state = await pageState(page);
    if (test(state)) return state;
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s; the page: ${JSON.stringify(state)}`);
    await page.waitForTimeout(100);
  }
}

// The RGB bytes of a PNG as the recorder writes them: 8-bit RGB, not interlaced.
export function readPngRgb(path) {
  const png = readFileSync(path);
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${path}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a :
                    Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      rgb[y * stride + x] = (v + predicted) & 255;
    }
  }
  return {width, height, rgb};
}

export function haveWebBuild() {
  return webDir !== undefined && existsSync(join(webDir, 'index.html'));
}
