// The page's performance figures, for make bench: its weight, how long it takes to start, and
// the processor time that Chromium spends on a minute of the show in real time with sound (all of
// Chromium's processes; headless, so the canvas is drawn without a graphics card).
//   WEB_DIR=build/web node tests/web/bench.mjs [--seconds N]
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';

import {launch, pageState, serve, waitForState, webDir} from './browser.mjs';

const args = process.argv.slice(2);
const seconds = args[0] === '--seconds' ? Number(args[1]) : 60;

function weigh() {
  let total = 0;
  const files = readdirSync(webDir).map((name) => {
    const size = statSync(join(webDir, name)).size;
    total += size;
    return {name, size};
  });
  files.sort((a, b) => b.size - a.size);
  for (const f of files) console.log(`  ${String(f.size).padStart(9)}  ${f.name}`);
  console.log(`page weight ${total} bytes (${(total / 1048576).toFixed(2)} MiB) before compression`);
}

// Processor time of this process's children and theirs (Chromium's processes), in seconds.
function childrenCpuSeconds() {
  const tick = 100;  // clock ticks a second on Linux
  const parent = new Map();
  const cpu = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(pid, fields[1]);
      // utime, stime, and the same of children that have ended
      cpu.set(pid, (Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14])) / tick);
    } catch {
      // gone meanwhile
    }
  }
  const mine = String(process.pid);
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = parent.get(pid); p !== undefined && p !== '0'; p = parent.get(p)) {
      if (p === mine) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

async function run() {
  weigh();
  const server = await serve();
  const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    const page = await browser.newPage();
    const began = Date.now();
    await page.goto(`${server.url}index.html`);
    const loaded = Date.now();
    await waitForState(page, (s) => s.scene >= 1 && s.framesDrawn > 0, 60, 'the show starts');
    const started = Date.now();
    console.log(`start-up: page loaded in ${loaded - began} ms, first scene on screen after ${started - began} ms`);

    const first = await pageState(page);
    const cpuBefore = childrenCpuSeconds();
    await page.waitForTimeout(seconds * 1000);
    const cpuAfter = childrenCpuSeconds();
    const last = await pageState(page);
    const wall = (last.now - first.now) / 1000;
    const presented = last.framesPresented - first.framesPresented;
    const retraces = last.retraces - first.retraces;
    const drawn = last.framesDrawn - first.framesDrawn;
    console.log(`real time: ${wall.toFixed(1)} s of the show, clock ${first.clock} to ${last.clock} ` +
                `(${((last.clock - first.clock) / wall).toFixed(2)} units a second); ` +
                `${retraces} retraces waited for (${(retraces / wall).toFixed(1)} a second), ` +
                `${presented} frames presented (${(presented / wall).toFixed(1)} a second), ` +
                `${drawn} drawn on the canvas (${(drawn / wall).toFixed(1)} a second)`);
    console.log(`chromium cpu ${(cpuAfter - cpuBefore).toFixed(1)} s in ${wall.toFixed(1)} s ` +
                `(${((100 * (cpuAfter - cpuBefore)) / wall).toFixed(1)} % of one core, all its processes)`);
  } finally {
    await browser.close();
    server.close();
  }
}

run().catch((error) => {
  console.error(`web bench: ${error.message}`);
  process.exit(1);
});
