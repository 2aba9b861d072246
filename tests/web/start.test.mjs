// How the page starts: it waits for a click where the browser asks for one before sound, and it
// says in words why it cannot play when a file or WebAssembly is missing.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, rmSync, symlinkSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, pageState, serve, waitForState, webDir} from './browser.mjs';

let browser;
let server;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

test('the page shows "click to start" until a click, then plays with sound', async () => {
  // Headless Chromium lets every page play sound at once; here its audio starts held, as that of
  // a browser that waits for the viewer does.
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        this.suspend();
      }
    };
  });
  await page.goto(`${server.url}index.html`);
  await waitForState(page, (s) => s.phase === 'waiting', 30, 'the page waits for a click');
  assert.equal(await page.locator('#notice').textContent(), 'click to start');
  await page.waitForTimeout(1000);
  assert.equal((await pageState(page)).scene, 0, 'the show started before the click');
  await page.locator('#notice').click();
  const playing = await waitForState(page, (s) => s.scene >= 1 && s.clock >= 25, 10,
                                     'the show plays after the click');
  assert.ok(playing.sound);
  assert.ok(await page.locator('#notice').isHidden());
  assert.deepEqual(problems, []);
});

test('a missing data file, a browser without WebAssembly or a page opened from the disk is said in words', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'morkanth-web-test-'));
  try {
    for (const name of readdirSync(webDir)) {
      if (name !== 'morkanth.vol') symlinkSync(join(webDir, name), join(folder, name));
    }
    const partial = await serve(folder);
    const cases = [
      {url: `${partial.url}index.html`, says: /^morkanth\.vol could not be loaded: 404/},
      {url: `${server.url}index.html`, noWasm: true, says: /cannot run WebAssembly/},
    ];
    for (const c of cases) {
      const page = await browser.newPage();
      if (c.noWasm) await page.addInitScript(() => delete window.WebAssembly);
      await page.goto(c.url);
      const state = await waitForState(page, (s) => s.phase === 'failed', 20, c.url);
      assert.match(state.error, c.says);
      assert.match(await page.locator('#notice').textContent(), c.says);
      await page.close();
    }
    partial.close();

    // Opened from the disk, the browser loads none of the page's scripts.
    const page = await browser.newPage();
    await page.goto(`file://${join(webDir, 'index.html')}`);
    await page.waitForFunction(() => !document.getElementById('status').textContent.startsWith('Loading'));
    assert.match(await page.locator('#status').textContent(), /must come from a web server/);
    await page.close();
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
});

test('the button and F11 take the show to full screen and back', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}index.html?silent`);
  await waitForState(page, (s) => s.scene >= 1, 30, 'the show starts');
  const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
  const steps = [
    {press: () => page.locator('#fullscreen').click(), then: 'stage'},
    {press: () => page.keyboard.press('F11'), then: null},
    {press: () => page.keyboard.press('F11'), then: 'stage'},
  ];
  for (const [i, step] of steps.entries()) {
    await step.press();
    await page.waitForFunction((want) => (document.fullscreenElement?.id ?? null) === want, step.then,
                               {timeout: 5000}).catch(() => {});
    assert.equal(await fullScreen(), step.then, `step ${i + 1}`);
  }
  assert.equal((await pageState(page)).phase, 'playing', 'F11 is not Esc');
  await page.close();
});
