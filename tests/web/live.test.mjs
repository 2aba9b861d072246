// The page in real time: the counter follows the music (or the page's clock without sound) at
// 50 units a second, the frames reach the canvas and are the recorder's own, and Esc ends the
// show with the page saying so.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, openPage, pageState, readPngRgb, serve, showDir, waitForState} from './browser.mjs';

let browser;
let server;
before(async () => {
  server = await serve();
  browser = await launch(['--autoplay-policy=no-user-gesture-required']);
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Units of the counter and retraces waited for a second, by the page's own clock, while scene 1
// spins its picture (clock 130 to 330), a frame every retrace.
async function rates(page) {
  // The counter runs to 25 and is zeroed before the first scene: the show's clock starts there.
  const first = await waitForState(page, (s) => s.scene >= 1 && s.clock >= 150, 30, 'the spin');
  const last = await waitForState(page, (s) => s.clock >= 310, 30, 'the clock reaches 310');
  const seconds = (last.now - first.now) / 1000;
  return {
    units: (last.clock - first.clock) / seconds,
    retraces: (last.retraces - first.retraces) / seconds,
  };
}

// Each retrace wait ends at the start of the next retrace: 70.086 a second while the demo draws a
// frame every retrace.
test('the counter advances 50 units a second, with sound and without, and the retraces come at 70 Hz', async () => {
  const cases = [
    {query: '', sound: true},
    {query: '?silent', sound: false},
  ];
  for (const {query, sound} of cases) {
    const {page, problems} = await openPage(browser, `${server.url}index.html${query}`);
    const rate = await rates(page);
    const what = query || 'with sound';
    assert.ok(Math.abs(rate.units - 50) <= 1, `${what}: ${rate.units.toFixed(2)} units a second`);
    // A wait that ends early makes more; a page that waits for the browser's 60 Hz frames fewer.
    // A busy machine may miss a retrace now and then.
    assert.ok(rate.retraces <= 70.086 * 1.01 && rate.retraces >= 70.086 * 0.94,
              `${what}: ${rate.retraces.toFixed(1)} retraces a second`);
    assert.equal((await pageState(page)).sound, sound, query);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('the frames reach the canvas as the recorder made them, and Esc ends the show', async () => {
  // Between clock 560 and 690 scene 1 shows its picture and caption still: the recorder's frame
  // at 620 is what the page must show at any moment of that stretch.
  const frames = mkdtempSync(join(tmpdir(), 'morkanth-web-test-'));
  try {
    execFileSync(join(showDir, 'morkanth-record'), ['--frames', frames, '--from', '620', '--to', '621'],
                 {cwd: showDir, stdio: 'ignore'});
    const expected = readPngRgb(join(frames, readdirSync(frames).sort()[0])).rgb;

    const {page, problems} = await openPage(browser, `${server.url}index.html`);
    const early = await waitForState(page, (s) => s.clock >= 200, 30, 'the clock reaches 200');
    assert.ok(early.framesDrawn > 0, 'no frame reached the canvas');
    assert.ok(early.music && early.musicLevel > 0.01, `no music heard (level ${early.musicLevel})`);
    await waitForState(page, (s) => s.clock >= 600 && s.clock < 680, 30, 'the clock reaches 600');
    const picture = await page.evaluate(() => window.morkanth.picture());
    let differing = 0;
    for (let i = 0, j = 0; i < expected.length; i += 3, j += 4) {
      if (picture[j] !== expected[i] || picture[j + 1] !== expected[i + 1] ||
          picture[j + 2] !== expected[i + 2]) {
        ++differing;
      }
    }
    assert.equal(differing, 0, `${differing} pixels differ from the recorder's frame at 620`);

    await page.keyboard.down('Escape');
    const ended = await waitForState(page, (s) => s.phase === 'ended', 5, 'Esc ends the show');
    await page.keyboard.up('Escape');
    assert.equal(ended.endedBy, 'esc');
    assert.equal(ended.music, false, 'the music plays on after the show');
    assert.equal(await page.locator('#status').textContent(), 'Esc ended the show.');
    assert.ok(await page.locator('#screen').isHidden(), 'the canvas is still shown after Esc');
    assert.deepEqual(problems, []);
  } finally {
    rmSync(frames, {recursive: true, force: true});
  }
});
