// The page on virtual time is the same show as the recorder's: every scene's frame count and
// hash equal the stored ones, and the show ends with the farewell line on the text screen.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, openPage, serve, sourceDir, waitForState} from './browser.mjs';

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

test('the page in virtual mode prints the stored show hashes', async () => {
  const {page, problems} = await openPage(browser, `${server.url}index.html?virtual&hash`);
  const state = await waitForState(page, (s) => s.phase === 'ended' || s.phase === 'failed', 240,
                                   'the virtual show ends');
  assert.equal(state.phase, 'ended', state.error);
  const hashes = await page.locator('#hashes').textContent();
  const stored = readFileSync(join(sourceDir, 'tests/show/show_hashes.txt'), 'utf8');
  assert.equal(hashes, stored);
  assert.match(await page.locator('#text').textContent(), /^safe exit rulez 4 zawsze!\n$/);
  assert.deepEqual(problems, []);
});
