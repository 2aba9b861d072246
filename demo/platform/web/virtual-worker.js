// The show on virtual time, away from the page's own thread: the program runs the whole show
// at once and tells the page what it shows (a frame now and then), what it printed and, when
// asked, the frames' hashes.
import createVirtualShow from './morkanth-virtual.js';
import {handOver} from './program-files.js';

onmessage = async (event) => {
  const {files, hash} = event.data;
  try {
    const program = await createVirtualShow({tell: (message, transfer) => postMessage(message, transfer)});
    for (const {name, bytes} of files) handOver(program, name, bytes);
    program.callMain(hash ? ['--hash'] : []);
  } catch (error) {
    postMessage({failed: `The show's program failed: ${error.message ?? error}`});
  }
};
