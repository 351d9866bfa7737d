// Runs the engine (tarvok.js and tarvok.wasm) in this Web Worker. Every
// message from the page is one UCI line for the engine; every line the engine
// writes goes back to the page as one message. The engine reads its lines
// through Module.tarvokInput (see src/control/worker_input.cpp).
'use strict';

const encoder = new TextEncoder();
const pending = [];  // the page's lines, encoded, not yet read by the engine
let wakeReader = null;

function take(buffer, capacity) {
  let count = 0;
  while (pending.length > 0 && count < capacity) {
    const chunk = pending[0];
    const part = Math.min(chunk.length, capacity - count);
    Module.HEAPU8.set(chunk.subarray(0, part), buffer + count);
    count += part;
    if (part === chunk.length) pending.shift();
    else pending[0] = chunk.subarray(part);
  }
  return count;
}

self.onmessage = event => {
  pending.push(encoder.encode(String(event.data) + '\n'));
  if (wakeReader) {
    const wake = wakeReader;
    wakeReader = null;
    wake();
  }
};

var Module = {
  tarvokInput: {
    take,
    next(buffer, capacity) {
      if (pending.length > 0) return take(buffer, capacity);
      return new Promise(resolve => {
        wakeReader = () => resolve(take(buffer, capacity));
      });
    },
  },
  print: line => postMessage({ line }),
  printErr: line => postMessage({ error: line }),
  onExit: status => postMessage({ exit: status }),
  onAbort: what => postMessage({ exit: -1, error: String(what) }),
};

// With ?threads (a page with cross-origin isolation) the build on several
// threads, whose thread workers load the same script.
const script = new URL(self.location.href).searchParams.has('threads') ? 'tarvok-threads.js' : 'tarvok.js';
Module.mainScriptUrlOrBlob = script;
importScripts(script);
