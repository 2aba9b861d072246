// The page that plays the show: it fetches the show's files, starts the program compiled to
// WebAssembly and is its machine (screen, keyboard, music player and console).
//
//   index.html                the show with its music ("click to start" where the browser asks)
//   index.html?silent         without sound; the counter follows the page's clock
//   index.html?virtual        on virtual time, as the recorder runs it: as fast as it goes
//   index.html?virtual&hash   the same, then the recorder's --hash lines in <pre id="hashes">

import {createSilentPlayer, createSoundPlayer} from './music.js';
import {handOver} from './program-files.js';
import {createScreen} from './screen.js';

const kFiles = ['morkanth.vol', 'virtual.vol'];
const kModule = 'morkanth.s3m';
const kPlayer = 'libopenmpt.wasm';

const query = new URLSearchParams(location.search);
const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const textScreen = document.getElementById('text');
const notice = document.getElementById('notice');
const status = document.getElementById('status');
const screen = createScreen(canvas);

// What the page is doing, for the viewer in the status line and for tests through
// window.morkanth.
const state = {
  mode: query.has('virtual') ? 'virtual' : 'live',
  phase: 'loading',  // loading, waiting (for a click), playing, ended, failed
  sound: false,
  scene: 0,
  retraces: 0,         // that the program waited for
  framesPresented: 0,  // by the program; the page draws at most one a browser frame
  endedBy: null,  // 'end', 'esc' or 'stopped'
  error: null,
  console: '',
};
let readClock = () => 0;
let musicPlays = () => false;
let musicLevel = () => 0;
window.morkanth = {
  state: () => ({
    ...state,
    clock: readClock(),
    music: musicPlays(),
    musicLevel: musicLevel(),
    now: performance.now(),
    framesDrawn: screen.framesDrawn(),
  }),
  picture: () => Array.from(screen.picture()),
};

function say(text) {
  status.textContent = text;
}

function fail(text) {
  state.phase = 'failed';
  state.error = text;
  notice.textContent = text;
  notice.className = 'error';
  notice.hidden = false;
  say('The show cannot be played.');
}

async function fetchFile(name) {
  let response;
  try {
    response = await fetch(name);
  } catch (error) {
    throw new Error(`${name} could not be loaded: ${error.message}`);
  }
  if (!response.ok) {
    throw new Error(`${name} could not be loaded: ${response.status} ${response.statusText}`.trim());
  }
  return response.arrayBuffer();
}

// The text screen: what the program printed after it left the graphics mode.
function showText() {
  canvas.hidden = true;
  textScreen.hidden = false;
  textScreen.textContent = state.console;
}

function showGraphics() {
  textScreen.hidden = true;
  canvas.hidden = false;
  screen.fit();
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    stage.requestFullscreen().then(() => {
      // In full screen the browser would take Esc for itself; with the keyboard locked a short
      // press reaches the show, and holding Esc still leaves full screen.
      navigator.keyboard?.lock?.(['Escape']).catch(() => {});
    }, () => {});
  }
}

// Esc follows the last key event, as the keyboard of the PC did: Esc going down makes it
// true, any later key event false.
let escDown = false;
window.addEventListener('keydown', (event) => {
  escDown = event.key === 'Escape';
  if (escDown || event.key === 'F11') event.preventDefault();
  if (event.key === 'F11') toggleFullScreen();
});
window.addEventListener('keyup', () => {
  escDown = false;
});
document.getElementById('fullscreen').addEventListener('click', (event) => {
  event.currentTarget.blur();
  toggleFullScreen();
});
document.addEventListener('fullscreenchange', () => screen.fit());
window.addEventListener('resize', () => screen.fit());

function ended(how) {
  state.phase = 'ended';
  state.endedBy = how;
  const words = {esc: 'Esc ended the show.', end: 'The show has ended.', stopped: 'The show stopped.'};
  say(words[how]);
}

// Timers may fire a little early; a wait goes on until its time has come.
function sleepUntil(ms) {
  return new Promise((resolve) => {
    const check = () => {
      const left = ms - performance.now();
      if (left <= 0) resolve();
      else setTimeout(check, left);
    };
    check();
  });
}

// The show in real time: the program's platform calls land here.
async function playLive() {
  const silent = query.has('silent');
  const [files, moduleBytes, playerWasm] = await Promise.all([
    Promise.all(kFiles.map(fetchFile)),
    silent ? null : fetchFile(kModule),
    silent ? null : fetchFile(kPlayer),
  ]);
  let player = createSilentPlayer();
  if (!silent) {
    try {
      player = await createSoundPlayer(moduleBytes, new URL('music-worklet.js', import.meta.url),
                                       playerWasm);
    } catch (error) {
      say(`No sound (${error.message}); the show runs without it.`);
    }
  }
  state.sound = player.sound;
  readClock = () => (state.phase === 'playing' ? player.readCounter() | 0 : 0);
  musicPlays = () => player.playing();
  musicLevel = () => player.level();

  let program = null;
  let memory = 0;
  let dac = 0;
  let dirty = false;
  const web = {
    sleepUntil,
    // The start of a retrace, at ms.
    waitRetrace(ms) {
      ++state.retraces;
      return sleepUntil(ms);
    },
    graphicsMode(memoryAt, dacAt) {
      memory = memoryAt;
      dac = dacAt;
      dirty = true;
      showGraphics();
    },
    textMode() {
      memory = 0;
      showText();
    },
    // Every present counts; only a screen that differs from the one shown is drawn again.
    screenChanged(frame, changed) {
      if (changed) dirty = true;
      if (frame) ++state.framesPresented;
    },
    escDown: () => escDown,
    playerCall: (code) => player.call(code),
    readCounter: () => player.readCounter(),
    writeCounter: (value) => player.writeCounter(value),
    printLine(text) {
      state.console += `${text}\n`;
      if (!textScreen.hidden) textScreen.textContent = state.console;
    },
    // The farewell line is printed only by the show's own end; without it the show was left
    // with Esc (or stopped on a fault of its own, which it does not report).
    exit() {
      player.stop();
      ended(state.console !== '' ? 'end' : escDown ? 'esc' : 'stopped');
    },
    sceneBegins(scene) {
      state.scene = scene;
    },
  };
  const {default: createMorkanth} = await import('./morkanth.js');
  program = await createMorkanth({web});
  files.forEach((bytes, i) => handOver(program, kFiles[i], bytes));

  // The screen is drawn at the browser's own frames, whenever the program changed it.
  const drawFrame = () => {
    if (dirty && memory !== 0) {
      const heap = program.HEAPU8;
      screen.draw(heap.subarray(memory, memory + 64000), heap.subarray(dac, dac + 768));
      dirty = false;
    }
    if (state.phase !== 'ended') requestAnimationFrame(drawFrame);
  };

  showGraphics();
  if (player.sound && !player.mayPlay()) {
    state.phase = 'waiting';
    notice.textContent = 'click to start';
    notice.className = 'start';
    notice.hidden = false;
    say('The browser plays sound only after a click.');
    await new Promise((resolve) => stage.addEventListener('click', resolve, {once: true}));
    notice.hidden = true;
  }
  await player.start();
  state.phase = 'playing';
  if (!status.textContent.startsWith('No sound')) {
    say(player.sound ? 'Playing. Esc ends the show.' : 'Playing without sound. Esc ends the show.');
  }
  requestAnimationFrame(drawFrame);
  program.callMain([]);
}

// The show on virtual time, in a worker: time moves only through the program's platform calls.
async function playVirtual() {
  const hash = query.has('hash');
  const files = await Promise.all(kFiles.map(fetchFile));
  const worker = new Worker(new URL('virtual-worker.js', import.meta.url), {type: 'module'});
  let clock = 0;
  readClock = () => clock;
  state.phase = 'playing';
  say(hash ? 'Running the show on virtual time and hashing its frames…' :
             'Running the show on virtual time, as fast as it goes…');
  showGraphics();
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.frame) {
      clock = m.clock;
      state.scene = m.scene;
      screen.draw(m.memory, m.dac);
    } else if (m.printed !== undefined) {
      state.console += m.printed.replace(/\r\n/g, '\n');  // lines end in CR LF, as on the PC
    } else if (m.hashes !== undefined) {
      const pre = document.getElementById('hashes');
      pre.textContent = m.hashes;
      pre.hidden = false;
    } else if (m.exit !== undefined) {
      showText();
      if (m.exit === 0) ended('end');
      else fail(`The show did not run to its end: ${m.reason}`);
    } else if (m.failed) {
      fail(m.failed);
    }
  };
  worker.onerror = (event) => fail(`The show's program failed: ${event.message}`);
  worker.postMessage({files: kFiles.map((name, i) => ({name, bytes: files[i]})), hash},
                     files);
}

if (typeof WebAssembly !== 'object') {
  fail('This browser cannot run WebAssembly, which the show needs.');
} else {
  (state.mode === 'virtual' ? playVirtual() : playLive()).catch((error) => fail(error.message));
}
