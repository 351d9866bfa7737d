// The page's side of the engine: a Web Worker that speaks UCI. Lines go in
// with send(); each line the engine writes is handed to the listeners, and
// waitFor() resolves at the first line that a test accepts.
'use strict';

export class Engine {
  constructor(workerUrl = 'engine-worker.js') {
    this.listeners = new Set();
    this.waiters = [];
    this.log = [];  // the last lines both ways, for the page's engine log
    this.exited = false;
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = event => this.receive(event.data);
    this.worker.onerror = event => this.receive({ exit: -1, error: event.message });
  }

  send(line) {
    this.remember('> ' + line);
    this.worker.postMessage(line);
  }

  remember(text) {
    this.log.push(text);
    if (this.log.length > 400) this.log.splice(0, this.log.length - 400);
  }

  receive(message) {
    if (message.exit !== undefined) {
      this.exited = true;
      this.remember('engine stopped' + (message.error ? ': ' + message.error : ''));
      for (const listener of this.listeners) listener(null);
      return;
    }
    if (message.error !== undefined) {
      this.remember('! ' + message.error);
      return;
    }
    const line = message.line;
    this.remember(line);
    for (const listener of this.listeners) listener(line);
    this.waiters = this.waiters.filter(waiter => !waiter(line));
  }

  // Resolves with the first line from now on for which `accept` is true.
  waitFor(accept) {
    return new Promise(resolve => {
      this.waiters.push(line => {
        if (!accept(line)) return false;
        resolve(line);
        return true;
      });
    });
  }

  // Sends `line` and resolves with the first answer that `accept` takes.
  ask(line, accept) {
    const answer = this.waitFor(accept);
    this.send(line);
    return answer;
  }

  async start() {
    await this.ask('uci', line => line === 'uciok');
    await this.ready();
  }

  ready() {
    return this.ask('isready', line => line === 'readyok');
  }

  setOption(name, value) {
    this.send(`setoption name ${name} value ${value}`);
  }

  // The legal moves and the state of the position set up last.
  async positionState() {
    const line = await this.ask('legalmoves', text => text.startsWith('info string legalmoves '));
    return parseState(line);
  }
}

// info string legalmoves state S check C moves M1 M2 ... fen FEN
export function parseState(line) {
  const words = line.split(' ');
  const at = word => words.indexOf(word);
  const fenAt = at('fen');
  return {
    state: words[at('state') + 1],
    check: words[at('check') + 1] === '1',
    moves: words.slice(at('moves') + 1, fenAt),
    fen: words.slice(fenAt + 1).join(' '),
  };
}

// The parts of an info line that the page shows: depth, MultiPV index,
// score and line.
export function parseInfo(line) {
  if (!line.startsWith('info ') || line.startsWith('info string')) return null;
  const words = line.split(' ');
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    if (word === 'depth') info.depth = Number(words[++i]);
    else if (word === 'multipv') info.multipv = Number(words[++i]);
    else if (word === 'nodes') info.nodes = Number(words[++i]);
    else if (word === 'nps') info.nps = Number(words[++i]);
    else if (word === 'score') {
      info.scoreKind = words[++i];
      info.score = Number(words[++i]);
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
  }
  return info.pv && info.pv.length > 0 && info.scoreKind ? info : null;
}
