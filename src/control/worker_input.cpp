#include "control/worker_input.h"

#include <emscripten.h>

namespace tarvok {

namespace {

// The worker script keeps the page's lines in Module.tarvokInput; these three
// calls are the engine's side of it. Asyncify unwinds the engine's stack at
// the two awaits and rewinds it when they resolve, so a search is suspended,
// not ended, while the worker reads its messages.

EM_ASYNC_JS(int, wait_for_page_input, (char* buffer, int capacity), {
  return await Module.tarvokInput.next(buffer, capacity);
});

EM_JS(int, take_page_input, (char* buffer, int capacity), {
  return Module.tarvokInput.take(buffer, capacity);
});

// A message on a channel of its own is a task behind the page's messages
// that are waiting, and it has none of the delay of a nested timer.
EM_ASYNC_JS(void, let_page_messages_in, (), {
  await new Promise(resolve => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
});

// How often a search lets the worker take in messages: each time costs the
// unwinding and rewinding of the search's stack.
constexpr double YieldIntervalMs = 20.0;
double last_yield_ms = 0.0;

}  // namespace

int worker_input_read(char* buffer, int capacity, bool wait) {
  if (wait) return wait_for_page_input(buffer, capacity);
  const double now = emscripten_get_now();
  if (now - last_yield_ms >= YieldIntervalMs) {
    let_page_messages_in();
    last_yield_ms = emscripten_get_now();
  }
  return take_page_input(buffer, capacity);
}

}  // namespace tarvok
