// The show's files go into the program's memory before it starts: it reads them from there
// (page_files.cpp), as the page has no file system to give it.
export function handOver(program, name, bytes) {
  const text = program.allocateUTF8(name);
  const at = program._WebTakeFile(text, bytes.byteLength);
  program._free(text);
  if (at === 0) throw new Error(`the program has no room for ${name}`);
  program.HEAPU8.set(new Uint8Array(bytes), at);
}
