#!/usr/bin/env node
// chiptune3's libopenmpt.worklet.js carries its WebAssembly as a base64 string, a third larger
// than the binary. This writes the binary beside it and leaves the script without the string:
// the page fetches the binary and the music worklet hands it to libopenmpt as the module's
// wasmBinary, which it then compiles as before, at once.
//   split-libopenmpt.mjs IN.js OUT.js OUT.wasm
import {readFileSync, writeFileSync} from 'node:fs';

const [input, outScript, outWasm] = process.argv.slice(2);
const script = readFileSync(input, 'latin1');
const start = 'function findWasmBinary(){return base64Decode("';
const at = script.indexOf(start);
const end = at < 0 ? -1 : script.indexOf('")}', at + start.length);
if (at < 0 || end < 0 || script.indexOf(start, end) >= 0) {
  console.error(`split-libopenmpt: ${input}: no single base64 WebAssembly where chiptune3 0.8 keeps it`);
  process.exit(1);
}
const wasm = Buffer.from(script.slice(at + start.length, end), 'base64');
if (wasm.readUInt32BE(0) !== 0x0061736d) {
  console.error(`split-libopenmpt: ${input}: the base64 string is not WebAssembly`);
  process.exit(1);
}
const stub = 'function findWasmBinary(){return new Uint8Array(Module["wasmBinary"])}';
writeFileSync(outScript, script.slice(0, at) + stub + script.slice(end + 3), 'latin1');
writeFileSync(outWasm, wasm);
