// The page: a game against the engine or an analysis of a position. Every
// rule comes from the engine (its legal moves and the state of the game, by
// the legalmoves command); the page only draws, keeps the moves and asks.
'use strict';

import { Board } from './board.js';
import { Engine, parseInfo } from './engine.js';
import { sanOf } from './notation.js';
import { PieceHelp, PieceNames, pieceSvg } from './pieces.js';

const StartFen = 'rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1';
const $ = id => document.getElementById(id);

// A page served with cross-origin isolation may share memory with its
// workers: it starts the engine built on several threads.
const threaded = self.crossOriginIsolated === true;
const engine = new Engine(threaded ? 'engine-worker.js?threads' : 'engine-worker.js');
const board = new Board($('board'), square => clickSquare(square));

const game = {
  startFen: StartFen,
  moves: [],      // UCI coordinates
  sans: [],       // the same moves in algebraic notation
  states: [],     // the engine's state of each position, the start's first
};
const ui = {
  humanSide: 'w',
  flipped: false,
  analysis: false,
  selected: null,
  promotion: null,  // the candidate moves waiting for the promotion choice
  thinking: false,  // the engine is choosing its move
  analysing: false, // go infinite runs
  analysisDone: null,
  lines: [],
  generation: 0,    // bumped whenever the game changes under a running search
};

// Engine work runs one task at a time, in order.
let chain = Promise.resolve();
function run(task) {
  chain = chain.then(task).catch(error => {
    console.error(error);
    setStatus('Something went wrong: ' + error);
  });
  return chain;
}

const current = () => game.states[game.states.length - 1];
const sideToMove = () => current().fen.split(' ')[1];
const over = () => current().state !== 'playing';

function setStatus(text) { $('status').textContent = text; }

function positionCommand(startFen, moves) {
  const base = startFen === StartFen ? 'startpos' : 'fen ' + startFen;
  return `position ${base}` + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// Sets the engine's game to `moves` from `startFen` and resolves with the
// state of its position.
async function syncEngine(startFen = game.startFen, moves = game.moves) {
  engine.send(positionCommand(startFen, moves));
  return engine.positionState();
}

// --- searching -----------------------------------------------------------------

function stopSearch() {
  ui.generation++;
  if (ui.thinking || ui.analysing) engine.send('stop');
}

async function stopAnalysis() {
  if (!ui.analysing) return;
  engine.send('stop');
  await ui.analysisDone;
  ui.analysing = false;
}

function strengthOptions() {
  const strength = $('strength').value;
  if (strength === 'full') {
    engine.setOption('UCI_LimitStrength', 'false');
  } else {
    engine.setOption('UCI_LimitStrength', 'true');
    engine.setOption('UCI_Elo', strength);
  }
}

async function engineTurn() {
  if (ui.analysis || over() || sideToMove() === ui.humanSide) return;
  const generation = ui.generation;
  ui.thinking = true;
  document.body.dataset.engine = 'thinking';
  render();
  engine.setOption('MultiPV', 1);
  strengthOptions();
  const answer = await engine.ask(`go movetime ${$('move-time').value}`, line => line.startsWith('bestmove'));
  ui.thinking = false;
  document.body.dataset.engine = 'idle';
  const move = answer.split(' ')[1];
  if (generation !== ui.generation || move === '(none)') {
    render();
    return;
  }
  await playMove(move);
}

async function startAnalysis() {
  if (!ui.analysis || ui.analysing || over()) return;
  ui.lines = [];
  engine.setOption('UCI_LimitStrength', 'false');
  engine.setOption('MultiPV', $('multipv').value);
  ui.analysisDone = engine.waitFor(line => line.startsWith('bestmove'));
  ui.analysing = true;
  engine.send('go infinite');
  renderAnalysis();
}

// After every change of the game: the engine's move, or the analysis.
function nextTurn() {
  run(async () => {
    if (ui.analysis) await startAnalysis();
    else await engineTurn();
  });
}

// --- the game --------------------------------------------------------------------

// Plays `move` (legal in the current position) on the game and the engine.
async function playMove(move) {
  const before = current();
  const after = await syncEngine(game.startFen, [...game.moves, move]);
  game.moves.push(move);
  game.sans.push(sanOf(move, before.fen, before.moves, after));
  game.states.push(after);
  ui.selected = null;
  render();
  nextTurn();
}

function humanMove(move) {
  stopSearch();
  run(async () => {
    await stopAnalysis();
    await playMove(move);
  });
}

function newGame(fen = StartFen) {
  stopSearch();
  run(async () => {
    await stopAnalysis();
    engine.send('ucinewgame');
    const state = await syncEngine(fen, []);
    game.startFen = fen;
    game.moves = [];
    game.sans = [];
    game.states = [state];
    ui.selected = null;
    ui.promotion = null;
    ui.flipped = ui.humanSide === 'b';
    render();
    nextTurn();
  });
}

function takeBack() {
  stopSearch();
  run(async () => {
    await stopAnalysis();
    if (game.moves.length === 0) return;
    // In a game, back to the player's own turn; in analysis, one move.
    let keep = game.moves.length - 1;
    const mover = ply => game.states[ply].fen.split(' ')[1];
    while (!ui.analysis && keep > 0 && mover(keep) !== ui.humanSide) keep--;
    await syncEngine(game.startFen, game.moves.slice(0, keep));
    game.moves.length = keep;
    game.sans.length = keep;
    game.states.length = keep + 1;
    ui.selected = null;
    ui.promotion = null;
    render();
    nextTurn();
  });
}

function setUpFen() {
  const fen = $('fen').value.trim().replace(/\s+/g, ' ');
  const error = $('fen-error');
  if (!fen) {
    error.textContent = 'Type a FEN first.';
    error.hidden = false;
    return;
  }
  stopSearch();
  run(async () => {
    await stopAnalysis();
    // The engine answers a FEN it rejects with an error line, before the
    // state it keeps (the game as it was).
    let rejected = null;
    const listen = line => {
      if (line && line.startsWith('info string error: illegal FEN')) rejected = line;
    };
    engine.listeners.add(listen);
    engine.send(`position fen ${fen}`);
    const state = await engine.positionState();
    engine.listeners.delete(listen);
    if (rejected || fen.split(' ').includes('moves')) {
      const reason = rejected ? rejected.replace(/^info string error: illegal FEN \((.*)\); .*$/, '$1') : 'moves do not belong in a FEN';
      error.textContent = `Not a position the engine accepts: ${reason}. The game goes on as it was.`;
      error.hidden = false;
      await syncEngine();
      return;
    }
    error.hidden = true;
    game.startFen = state.fen === StartFen ? StartFen : fen;
    game.moves = [];
    game.sans = [];
    game.states = [state];
    ui.selected = null;
    render();
    nextTurn();
  });
}

// --- clicks ----------------------------------------------------------------------

function humanToMove() {
  return ui.analysis || sideToMove() === ui.humanSide;
}

function clickSquare(square) {
  if (!game.states.length || ui.thinking || over() || ui.promotion || !humanToMove()) return;
  const legal = current().moves;
  if (ui.selected) {
    const candidates = legal.filter(m => m.startsWith(ui.selected + square));
    if (candidates.length === 1) return humanMove(candidates[0]);
    if (candidates.length > 1) {
      ui.promotion = candidates;
      render();
      return;
    }
  }
  ui.selected = legal.some(m => m.startsWith(square)) && ui.selected !== square ? square : null;
  render();
}

function choosePromotion(letter) {
  const candidates = ui.promotion;
  ui.promotion = null;
  ui.selected = null;
  const move = letter && candidates.find(m => m[4] === letter);
  if (move) humanMove(move);
  else render();
}

// --- drawing ---------------------------------------------------------------------

function resultOf(state, mover) {
  const winner = mover === 'w' ? 'White' : 'Black';
  switch (state) {
    case 'checkmate': return { text: `Checkmate: ${winner} wins`, score: mover === 'w' ? '1-0' : '0-1' };
    case 'stalemate': return { text: 'Stalemate: a draw', score: '1/2-1/2' };
    case 'fifty': return { text: 'Draw by the fifty-move rule', score: '1/2-1/2' };
    case 'repetition': return { text: 'Draw by threefold repetition', score: '1/2-1/2' };
    default: return null;
  }
}

function gameResult() {
  // The side that made the last move is the one not to move now.
  return resultOf(current().state, sideToMove() === 'w' ? 'b' : 'w');
}

function kingSquare(fen, colour) {
  const letter = colour === 'w' ? 'K' : 'k';
  const rows = fen.split(' ')[0].split('/');
  for (let r = 0; r < 8; ++r) {
    let file = 0;
    for (const c of rows[r]) {
      if (c >= '1' && c <= '8') file += Number(c);
      else if (c === letter) return 'abcdefgh'[file] + (8 - r);
      else file++;
    }
  }
  return null;
}

function pgnText() {
  const result = gameResult();
  const date = new Date().toISOString().slice(0, 10).replace(/-/g, '.');
  const engineName = 'Tarvok';
  const white = ui.analysis ? '?' : ui.humanSide === 'w' ? 'You' : engineName;
  const black = ui.analysis ? '?' : ui.humanSide === 'b' ? 'You' : engineName;
  const tags = [
    ['Event', ui.analysis ? 'Analysis' : 'Game against Tarvok'], ['Site', 'Tarvok in the browser'], ['Date', date],
    ['White', white], ['Black', black], ['Result', result ? result.score : '*'], ['Variant', 'knightmate'],
  ];
  if (game.startFen !== StartFen) tags.push(['SetUp', '1'], ['FEN', game.startFen]);
  let text = tags.map(([k, v]) => `[${k} "${v}"]`).join('\n') + '\n\n';
  const fields = game.states[0].fen.split(' ');
  let number = Number(fields[5]) || 1;
  let white_to_move = fields[1] === 'w';
  const parts = [];
  game.sans.forEach((san, i) => {
    if (white_to_move) parts.push(`${number}. ${san}`);
    else parts.push(i === 0 ? `${number}... ${san}` : san);
    if (!white_to_move) number++;
    white_to_move = !white_to_move;
  });
  parts.push(result ? result.score : '*');
  return text + parts.join(' ') + '\n';
}

function renderMoves() {
  const list = $('moves');
  list.innerHTML = '';
  const blackFirst = game.states[0].fen.split(' ')[1] === 'b';
  const sans = blackFirst ? ['…', ...game.sans] : game.sans;
  const first = Number(game.states[0].fen.split(' ')[5]) || 1;
  list.start = first;
  for (let i = 0; i < sans.length; i += 2) {
    const item = document.createElement('li');
    item.textContent = sans[i] + (sans[i + 1] ? ' ' + sans[i + 1] : '');
    list.appendChild(item);
  }
  $('pgn').value = pgnText();
}

function scoreText(info, whiteToMove) {
  // The engine scores for the side to move; the page shows White's view.
  const sign = whiteToMove ? 1 : -1;
  if (info.scoreKind === 'mate') return `mate ${sign * info.score > 0 ? '' : '-'}${Math.abs(info.score)}`;
  const pawns = (sign * info.score) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

function renderAnalysis() {
  $('analysis-panel').hidden = !ui.analysis;
  const list = $('lines');
  list.innerHTML = '';
  const whiteToMove = game.states.length && sideToMove() === 'w';
  let depth = 0;
  ui.lines.forEach((info, index) => {
    if (!info) return;
    depth = Math.max(depth, info.depth || 0);
    const item = document.createElement('li');
    item.className = 'line';
    item.value = index;
    item.textContent = `${scoreText(info, whiteToMove)}  d${info.depth}  ${info.pv.slice(0, 12).join(' ')}`;
    list.appendChild(item);
  });
  $('analysis-head').textContent = ui.analysis
    ? (over() ? 'The game is over in this position.' : `depth ${depth}, scores from White's side`)
    : '';
}

function render() {
  if (!game.states.length) return;
  const state = current();
  const targets = ui.selected
    ? state.moves.filter(m => m.startsWith(ui.selected)).map(m => m.slice(2, 4))
        .filter((s, i, all) => all.indexOf(s) === i)
        .map(square => ({ square, capture: board.squares[square]?.dataset.piece !== '' }))
    : [];
  const last = game.moves[game.moves.length - 1];
  board.render({
    fen: state.fen,
    flipped: ui.flipped,
    selected: ui.selected,
    targets,
    lastMove: last ? [last.slice(0, 2), last.slice(2, 4)] : null,
    check: state.check ? kingSquare(state.fen, sideToMove()) : null,
  });
  // The FEN box shows the position on the board, unless it is being typed in.
  if (document.activeElement !== $('fen')) $('fen').value = state.fen;
  $('promotion').hidden = !ui.promotion;
  const result = gameResult();
  $('result').hidden = !result;
  $('result').textContent = result ? `${result.text} (${result.score})` : '';
  document.body.dataset.result = result ? current().state : '';
  document.body.dataset.ply = game.moves.length;
  const mover = sideToMove() === 'w' ? 'White' : 'Black';
  if (result) setStatus('Game over.');
  else if (ui.analysis) setStatus(`Analysis: ${mover} to move. Move either side's pieces.`);
  else if (ui.thinking) setStatus(`Tarvok (${mover}) is thinking…`);
  else setStatus(`Your move (${mover})${state.check ? ': check!' : ''}`);
  $('take-back').disabled = game.moves.length === 0;
  renderMoves();
  renderAnalysis();
}

function renderLegend() {
  $('piece-legend').innerHTML = ['k', 'm'].map(type =>
    `<div class="item">${pieceSvg(type.toUpperCase())}${pieceSvg(type)}<span><strong>${PieceNames[type]}</strong>: ` +
    `${PieceHelp[type].split(': ')[1]}</span></div>`).join('');
}

// --- the engine's lines ------------------------------------------------------------

engine.listeners.add(line => {
  if (line === null) {
    setStatus('The engine has stopped. Reload the page to start it again.');
    return;
  }
  const info = parseInfo(line);
  if (!info) return;
  if (ui.analysing) {
    ui.lines[info.multipv] = info;
    renderAnalysis();
  } else if (ui.thinking && info.multipv === 1) {
    const mover = sideToMove() === 'w' ? 'White' : 'Black';
    setStatus(`Tarvok (${mover}) is thinking… depth ${info.depth}, ${scoreText(info, sideToMove() === 'w')}`);
  }
});

// --- controls ----------------------------------------------------------------------

function wire() {
  $('new-game').onclick = () => newGame();
  $('take-back').onclick = takeBack;
  $('flip').onclick = () => { ui.flipped = !ui.flipped; render(); };
  $('set-fen').onclick = setUpFen;
  $('fen').onkeydown = event => { if (event.key === 'Enter') setUpFen(); };
  $('copy-pgn').onclick = async () => {
    $('pgn').select();
    try { await navigator.clipboard.writeText($('pgn').value); } catch { document.execCommand('copy'); }
  };
  for (const button of $('promotion').querySelectorAll('button'))
    button.onclick = () => choosePromotion(button.dataset.piece);
  $('human-side').onchange = () => {
    ui.humanSide = $('human-side').value;
    ui.flipped = ui.humanSide === 'b';
    stopSearch();
    run(stopAnalysis);
    render();
    nextTurn();
  };
  $('style').onchange = () => {
    stopSearch();
    run(async () => {
      await stopAnalysis();
      engine.setOption('Style', $('style').value);
      $('strength').disabled = $('style').value === 'classic';
      await engine.ready();
    });
    nextTurn();
  };
  $('threads').onchange = () => {
    stopSearch();
    run(async () => {
      await stopAnalysis();
      engine.setOption('Threads', $('threads').value);
      await engine.ready();
    });
    nextTurn();
  };
  $('analysis').onchange = () => {
    ui.analysis = $('analysis').checked;
    stopSearch();
    run(stopAnalysis);
    render();
    nextTurn();
  };
  $('multipv').onchange = () => {
    run(stopAnalysis);
    nextTurn();
  };
}

async function main() {
  renderLegend();
  wire();
  if (threaded) {
    const most = Math.max(1, Math.min(4, navigator.hardwareConcurrency || 1));
    $('threads').innerHTML = Array.from({ length: most }, (_, i) => `<option>${i + 1}</option>`).join('');
    $('threads-label').hidden = false;
  }
  await engine.start();
  engine.setOption('Style', 'strong');
  engine.setOption('Hash', 32);
  document.body.dataset.engine = 'idle';
  newGame();
}

window.tarvok = { engine, game, ui };
main();
