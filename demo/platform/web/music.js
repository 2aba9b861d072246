// The page as the show's music player: it carries out player functions 0 (back to the start of
// the module, held there), 2 (a poll) and 3 (play), and keeps the position counter, 50 units a
// second of music heard.
//
// With sound the counter follows the audio clock: the frames that the audio output says have
// been heard since the music started, not those rendered ahead. Without sound it follows the
// page's own clock from the moment function 3 started the music.

const kUnitsPerSecond = 50;

// The counter's arithmetic, the same with sound and without: ticks of music heard since the last
// rewind (never fewer than the last reading), less what the demo's last write took away.
function createCounter(ticksHeard) {
  let heardMax = 0;
  let base = 0;
  const heard = () => {
    heardMax = Math.max(heardMax, ticksHeard());
    return heardMax;
  };
  return {
    read: () => (heard() - base) >>> 0,
    write: (value) => {
      base = heard() - value;
    },
    rewind: () => {
      heardMax = 0;
      base = 0;
    },
  };
}

export function createSilentPlayer() {
  let startMs = null;  // null while the music is held
  const counter = createCounter(() =>
      startMs === null ? 0 : Math.floor(((performance.now() - startMs) * kUnitsPerSecond) / 1000));
  return {
    sound: false,
    async call(code) {
      if (code === 0) {
        startMs = null;
        counter.rewind();
      } else if (code === 3 && startMs === null) {
        startMs = performance.now();
        counter.rewind();
      }
    },
    readCounter: counter.read,
    writeCounter: counter.write,
    async start() {},
    stop() {},
    playing: () => startMs !== null,
    level: () => 0,
  };
}

// The audio context time being heard now, in seconds.
function heardTime(context) {
  const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  if (stamp && stamp.performanceTime > 0) {
    const t = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return Math.min(t, context.currentTime);
  }
  return context.currentTime - (context.outputLatency || context.baseLatency || 0);
}

// Resolves to a player once the module is loaded on the audio thread; rejects with a reason in
// words when the browser cannot play it.
// libopenmptWasm: the bytes of libopenmpt.wasm, which the worklet compiles.
export async function createSoundPlayer(moduleBytes, workletUrl, libopenmptWasm) {
  if (typeof AudioContext === 'undefined') throw new Error('this browser has no Web Audio');
  const context = new AudioContext();
  if (!context.audioWorklet) throw new Error('this browser has no audio worklets');
  await context.audioWorklet.addModule(workletUrl);
  let loaded;
  const loading = new Promise((resolve, reject) => (loaded = {resolve, reject}));
  const node = new AudioWorkletNode(context, 'morkanth-music', {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: {wasm: libopenmptWasm},
  });
  node.connect(context.destination);
  node.onprocessorerror = () => loaded.reject(new Error('the music worklet failed'));

  let startFrame = null;  // the audio frame at which the music started; null while held
  let level = 0;          // the loudest sample of the last quarter second or so, 0 to 1
  const counter = createCounter(() => {
    if (startFrame === null) return 0;
    const frames = heardTime(context) * context.sampleRate - startFrame;
    return Math.max(0, Math.floor((frames * kUnitsPerSecond) / context.sampleRate));
  });

  let calls = 0;
  const answers = new Map();
  node.port.onmessage = (event) => {
    const m = event.data;
    if (m.failed) loaded.reject(new Error(m.failed));
    if (m.loaded) loaded.resolve();
    if (m.level !== undefined) level = m.level;
    if (m.done !== undefined) {
      if (m.startFrame !== undefined) {
        startFrame = m.startFrame;
        counter.rewind();
      }
      answers.get(m.done)?.();
      answers.delete(m.done);
    }
  };
  const copy = moduleBytes.slice(0);
  node.port.postMessage({load: copy}, [copy]);
  await loading;

  return {
    sound: true,
    context,
    // Waits for the audio thread's answer, as a call to the player of the show folder does.
    call(code) {
      const number = ++calls;
      if (code === 0) {
        startFrame = null;
        counter.rewind();
      }
      return new Promise((resolve) => {
        answers.set(number, resolve);
        node.port.postMessage({call: code, number});
      });
    },
    readCounter: counter.read,
    writeCounter: counter.write,
    // The browser lets a page make sound only after the viewer has done something, unless its
    // settings say otherwise.
    mayPlay: () => context.state === 'running',
    start: () => context.resume(),
    // The player ends with its program, and the music with it.
    stop: () => context.close(),
    playing: () => startFrame !== null && context.state === 'running',
    level: () => level,
  };
}
