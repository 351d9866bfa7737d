// The engine's input when it runs as WebAssembly in a browser's Web Worker:
// the page's messages, one UCI line each, in place of standard input.
#pragma once

namespace tarvok {

// Copies up to `capacity` bytes of the page's lines into `buffer` and returns
// how many. With `wait` it blocks (yielding the worker to the browser) until
// the page has sent something; without, it returns 0 when nothing has come,
// after letting the worker take in the page's messages now and then, so that
// a running search hears `stop`. -1 when the page has closed the input.
int worker_input_read(char* buffer, int capacity, bool wait);

}  // namespace tarvok
