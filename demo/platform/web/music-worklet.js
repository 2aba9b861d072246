// The music player of the page, on the browser's audio thread: libopenmpt (compiled for the
// browser, from npm's chiptune3) renders the module a block at a time. Its WebAssembly comes
// from the page (processorOptions.wasm), which fetched libopenmpt.wasm.
//
// The module is held at its start until the page asks it to play, as the player of the show
// folder holds it. The page counts what has been heard from the audio frame at which the music
// started, which this processor reports when it renders that frame.

import libopenmptReady from './libopenmpt.worklet.js';

const kBlock = 128;  // frames in every block the browser asks for
const kLevelFrames = 12000;  // the page hears how loud the music is about four times a second

class MusicProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.lib = null;
    this.module = 0;
    this.left = 0;
    this.right = 0;
    this.held = true;
    this.startAsked = null;  // the number of the call that asked to play, until it plays
    this.waiting = [];       // messages that came before libopenmpt was ready
    this.peak = 0;           // the loudest sample since the level was last told
    this.peakFrames = 0;
    this.port.onmessage = (event) => {
      if (this.lib === null) this.waiting.push(event.data);
      else this.receive(event.data);
    };
    libopenmptReady({wasmBinary: options.processorOptions.wasm}).then(
        (lib) => {
          this.lib = lib;
          this.left = lib._malloc(4 * kBlock);
          this.right = lib._malloc(4 * kBlock);
          for (const message of this.waiting) this.receive(message);
          this.waiting = [];
        },
        (error) => this.port.postMessage({failed: `libopenmpt did not start: ${error}`}));
  }

  receive(message) {
    const lib = this.lib;
    if (message.load !== undefined) {
      const bytes = new Uint8Array(message.load);
      const at = lib._malloc(bytes.length);
      lib.HEAPU8.set(bytes, at);
      this.module = lib._openmpt_module_create_from_memory(at, bytes.length, 0, 0, 0);
      lib._free(at);
      if (this.module === 0) {
        this.port.postMessage({failed: 'the module is not one that libopenmpt can play'});
        return;
      }
      // The module plays once; the silence after its end still counts as music heard.
      lib._openmpt_module_set_repeat_count(this.module, 0);
      this.port.postMessage({loaded: true});
    } else if (message.call === 0) {  // back to the start, held there
      lib._openmpt_module_set_position_order_row(this.module, 0, 0);
      this.held = true;
      this.startAsked = null;
      this.port.postMessage({done: message.number});
    } else if (message.call === 3 && this.held && this.startAsked === null) {
      this.startAsked = message.number;  // answered by the block that starts the music
    } else {
      this.port.postMessage({done: message.number});
    }
  }

  process(inputs, outputs) {
    const out = outputs[0];
    if (this.module === 0) return true;
    if (this.startAsked !== null) {
      this.held = false;
      this.port.postMessage({done: this.startAsked, startFrame: currentFrame});
      this.startAsked = null;
    }
    if (this.held) return true;  // the outputs stay silent
    const lib = this.lib;
    const frames = Math.min(kBlock, out[0].length);
    const done =
        lib._openmpt_module_read_float_stereo(this.module, sampleRate, frames, this.left, this.right);
    if (done > 0) {
      out[0].set(lib.HEAPF32.subarray(this.left / 4, this.left / 4 + done));
      if (out.length > 1) out[1].set(lib.HEAPF32.subarray(this.right / 4, this.right / 4 + done));
      for (let i = 0; i < done; ++i) this.peak = Math.max(this.peak, Math.abs(out[0][i]));
    }
    this.peakFrames += frames;
    if (this.peakFrames >= kLevelFrames) {
      this.port.postMessage({level: this.peak});
      this.peak = 0;
      this.peakFrames = 0;
    }
    return true;
  }
}

registerProcessor('morkanth-music', MusicProcessor);
