// The whole page, every file the folder holds, weighs at most 4 MB before compression: what a
// viewer's browser may fetch to play the show.
import assert from 'node:assert/strict';
import {readdirSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {webDir} from './browser.mjs';

test('the page weighs at most 4 MB', () => {
  const sizes = readdirSync(webDir).map((name) => [name, statSync(join(webDir, name)).size]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  const largest = sizes.sort((a, b) => b[1] - a[1]).slice(0, 4).map(([n, s]) => `${n} ${s}`);
  assert.ok(total <= 4000000, `${total} bytes; the largest: ${largest.join(', ')}`);
});
