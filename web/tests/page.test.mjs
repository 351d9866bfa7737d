// The page in headless Chromium with the engine built to WebAssembly: play
// by clicking, the engine's answer, take-back, promotion, analysis, FEN
// set-up and the end of a game. TARVOK_WEB_DIR is the built page's folder
// (build/wasm/web); TARVOK_SCREENSHOT, when set, where a screenshot goes.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launch } from './browser.mjs';
import { serve } from './serve.mjs';

const folder = process.env.TARVOK_WEB_DIR;
if (!folder) throw new Error('TARVOK_WEB_DIR must name the built page (build/wasm/web)');

let browser;
let site;

before(async () => {
  site = await serve(folder);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

// A fresh page with its own engine, ready for a move.
async function openPage(url = site.url) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.errors = errors;
  await page.goto(url);
  await page.waitForSelector('body[data-engine="idle"] [data-square="e1"][data-piece="K"]', { timeout: 30000 });
  return page;
}

const game = page => page.evaluate(() => ({
  moves: [...window.tarvok.game.moves],
  sans: [...window.tarvok.game.sans],
  states: window.tarvok.game.states.map(s => ({ ...s })),
}));
// Waits until the page shows `count` moves played.
const plies = (page, count, timeout = 10000) => page.waitForSelector(`body[data-ply="${count}"]`, { state: 'attached', timeout });
const hintSquares = page => page.$$eval('.square.target', squares => squares.map(s => s.dataset.square).sort());
const play = async (page, from, to) => {
  await page.click(`[data-square="${from}"]`);
  await page.click(`[data-square="${to}"]`);
};

async function setUp(page, fen) {
  await page.fill('#fen', fen);
  await page.click('#set-fen');
  await page.waitForFunction(f => window.tarvok.game.startFen === f, fen);
}

async function analyse(page) {
  await page.check('#analysis');
  await page.waitForFunction(() => window.tarvok.ui.analysing);
}

describe('the page', () => {
  it('draws the Knightmate pieces as what they are', async () => {
    const page = await openPage();
    const label = square => page.$eval(`[data-square="${square}"] svg`, svg => svg.getAttribute('aria-label'));
    assert.equal(await label('e1'), 'White King');
    assert.equal(await label('g8'), 'Black Mann');
    assert.match(await page.$eval('[data-square="e1"] svg title', t => t.textContent), /leaps like a knight/);
    // Without cross-origin isolation the engine runs on one thread, and no choice is offered.
    assert.equal(await page.isVisible('#threads-label'), false);
    await page.close();
  });

  it('plays a clicked move, hints the legal moves, gets a legal answer in time, takes back and starts anew', async () => {
    const page = await openPage();
    // The hints of a piece are the engine's moves for it.
    await page.click('[data-square="e1"]');
    const start = (await game(page)).states[0];
    const kingMoves = start.moves.filter(m => m.startsWith('e1')).map(m => m.slice(2, 4)).sort();
    assert.deepEqual(await hintSquares(page), kingMoves);
    assert.deepEqual(kingMoves, ['d3', 'f3']);
    await page.click('[data-square="e2"]');
    assert.deepEqual(await hintSquares(page), ['e3', 'e4']);
    await page.click('[data-square="e4"]');

    // One second a move: the answer comes well within four, drawn on the board.
    const asked = Date.now();
    await plies(page, 2, 4000);
    const elapsed = Date.now() - asked;
    const played = await game(page);
    assert.ok(played.states[1].moves.includes(played.moves[1]), `reply ${played.moves[1]} is legal`);
    assert.equal(played.sans[0], 'e4');
    assert.ok(elapsed >= 500, `the engine took its time (${elapsed} ms)`);
    assert.match(await page.textContent('#moves'), /^e4 \S+$/);

    await page.click('#take-back');
    await plies(page, 0);
    assert.equal(await page.getAttribute('[data-square="e2"]', 'data-piece'), 'P');
    assert.equal(await page.getAttribute('[data-square="e4"]', 'data-piece'), '');
    assert.equal(await page.textContent('#moves'), '');

    // A new game after a move or two starts from the start position again.
    await play(page, 'd2', 'd4');
    await plies(page, 2, 3000);
    await page.click('#new-game');
    await plies(page, 0);
    assert.equal(await page.getAttribute('[data-square="d2"]', 'data-piece'), 'P');
    assert.equal((await game(page)).states[0].fen, start.fen);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('searches the bench node for node as the native engine, and plays in the classic style too', async () => {
    const page = await openPage();
    const bench = await page.evaluate(() => window.tarvok.engine.ask('bench', l => l.startsWith('Nodes searched')));
    if (process.env.TARVOK_BENCH_NODES) assert.equal(bench, `Nodes searched: ${process.env.TARVOK_BENCH_NODES}`);
    await page.selectOption('#style', 'classic');
    await play(page, 'e2', 'e4');
    await plies(page, 2, 5000);
    const played = await game(page);
    assert.ok(played.states[1].moves.includes(played.moves[1]), `reply ${played.moves[1]} is legal`);
    await page.close();
  });

  it('lets the player choose a promotion and play Black', async () => {
    const page = await openPage();
    // White's King (a1) can neither stop the pawn nor check Black's.
    await setUp(page, '4k3/8/8/8/8/8/7p/K7 w - - 0 1');
    await page.selectOption('#human-side', 'b');
    // The engine (White) moves first; then Black promotes on h1 to a Mann.
    await plies(page, 1, 5000);
    await play(page, 'h2', 'h1');
    assert.equal(await page.isVisible('#promotion'), true);
    await page.click('#promotion button[data-piece="m"]');
    await plies(page, 2);
    const promoted = await game(page);
    assert.equal(promoted.moves[1], 'h2h1m');
    assert.match(promoted.sans[1], /^h1=M/);
    assert.equal(await page.getAttribute('[data-square="h1"]', 'data-piece'), 'm');
    // Black's view: the eighth rank at the bottom.
    const bottomLeft = await page.$eval('#board', b => b.lastElementChild.previousElementSibling.dataset.square);
    assert.equal(bottomLeft, 'b8');
    await page.close();
  });

  it('shows the engine\'s lines with score and depth as it analyses, and restarts after a move', async () => {
    const page = await openPage();
    await analyse(page);
    await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, null, { timeout: 10000 });
    const depthShown = () => page.evaluate(() => Math.max(0, ...window.tarvok.ui.lines.filter(Boolean).map(l => l.depth)));
    const first = await depthShown();
    await page.waitForFunction(d => Math.max(...window.tarvok.ui.lines.filter(Boolean).map(l => l.depth)) > d, first,
                               { timeout: 10000 });
    assert.match(await page.textContent('#lines li'), /^[+-]?\d+\.\d\d  d\d+  [a-h][1-8][a-h][1-8]/);
    assert.match(await page.textContent('#analysis-head'), /^depth \d+/);
    // A move stops the search (the engine hears stop while it thinks) and the
    // analysis starts again on the new position, for Black.
    const moved = Date.now();
    await play(page, 'd2', 'd4');
    await plies(page, 1);
    await page.waitForFunction(() => window.tarvok.ui.analysing);
    assert.ok(Date.now() - moved < 2000, `the search stopped at once (${Date.now() - moved} ms)`);
    await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, null, { timeout: 10000 });
    const black = await game(page);
    const lines = await page.evaluate(() => window.tarvok.ui.lines.filter(Boolean).map(l => l.pv[0]));
    for (const move of lines) assert.ok(black.states[1].moves.includes(move), `${move} is Black's`);
    if (process.env.TARVOK_SCREENSHOT) {
      await page.click('[data-square="e7"]');
      await page.screenshot({ path: process.env.TARVOK_SCREENSHOT });
      console.log(`screenshot: ${process.env.TARVOK_SCREENSHOT}`);
    }
    await page.close();
  });

  it('says why a FEN is refused and keeps the game', async () => {
    const page = await openPage();
    await play(page, 'e2', 'e4');
    await plies(page, 2, 5000);
    const before = await game(page);
    for (const fen of ['8/8/8/8/8/8/8/8 w - - 0 1', 'rmbqkbmr/pppppppp/8/8 w KQkq - 0 1', 'not a fen']) {
      await page.fill('#fen', fen);
      await page.click('#set-fen');
      await page.waitForSelector('#fen-error:not([hidden])');
      assert.match(await page.textContent('#fen-error'), /^Not a position the engine accepts: .+\. The game goes on/);
      await page.evaluate(() => { document.getElementById('fen-error').hidden = true; });
    }
    assert.deepEqual((await game(page)).moves, before.moves);
    await page.close();
  });

  it('shows the mate the engine plays', async () => {
    const page = await openPage();
    await setUp(page, 'k7/8/8/P3B3/8/8/8/4K2R w - - 0 1');
    await page.selectOption('#human-side', 'b');
    await page.waitForSelector('#result:not([hidden])', { timeout: 5000 });
    assert.equal(await page.textContent('#result'), 'Checkmate: White wins (1-0)');
    assert.deepEqual((await game(page)).sans, ['Rh8#']);
    assert.match(await page.inputValue('#pgn'), /\[Result "1-0"\][\s\S]*\[FEN "k7\/8\/8\/P3B3\/8\/8\/8\/4K2R w - - 0 1"\]\n\n1\. Rh8# 1-0\n$/);
    await page.close();
  });

  // Each end in analysis mode (where the page plays both sides): the position,
  // the moves clicked, and what the page then says.
  const Ends = [
    { name: 'checkmate', fen: 'k7/8/8/P3B3/8/8/8/4K2R w - - 0 1', clicks: [['h1', 'h8']],
      result: 'Checkmate: White wins (1-0)', san: 'Rh8#' },
    { name: 'stalemate', fen: 'k7/8/8/P3B3/8/8/8/4K2R w - - 0 1', clicks: [['e1', 'd3']],
      result: 'Stalemate: a draw (1/2-1/2)', san: 'Kd3' },
    { name: 'fifty moves', fen: '4k3/8/8/8/8/8/8/R3K3 w - - 99 80', clicks: [['a1', 'a2']],
      result: 'Draw by the fifty-move rule (1/2-1/2)', san: 'Ra2' },
    { name: 'repetition', fen: 'm3k3/8/8/8/8/8/8/M3K3 w - - 0 10',
      clicks: [['a1', 'a2'], ['a8', 'a7'], ['a2', 'a1'], ['a7', 'a8'], ['a1', 'a2'], ['a8', 'a7'], ['a2', 'a1'], ['a7', 'a8']],
      result: 'Draw by threefold repetition (1/2-1/2)' },
  ];
  for (const end of Ends) {
    it(`shows the end of a game: ${end.name}`, async () => {
      const page = await openPage();
      await analyse(page);
      await setUp(page, end.fen);
      for (const [i, [from, to]] of end.clicks.entries()) {
        await play(page, from, to);
        await plies(page, i + 1);
      }
      const played = await game(page);
      const final = played.states[played.states.length - 1];
      await page.waitForSelector('#result:not([hidden])');
      assert.equal(await page.textContent('#result'), end.result);
      assert.equal(final.state, end.name === 'fifty moves' ? 'fifty' : end.name);
      assert.ok((await page.inputValue('#pgn')).endsWith(end.result.match(/\((.*)\)/)[1] + '\n'));
      if (end.san) assert.equal(played.sans[played.sans.length - 1], end.san);
      // Nothing more can be played.
      await page.click(`[data-square="${end.clicks[0][0]}"]`);
      assert.deepEqual(await hintSquares(page), []);
      await page.close();
    });
  }
});

describe('the page served with cross-origin isolation', () => {
  let isolated;
  before(async () => { isolated = await serve(folder, { isolated: true }); });
  after(() => isolated?.server.close());

  it('runs the engine on the threads chosen, analyses and stops', async () => {
    const page = await openPage(isolated.url);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    await page.selectOption('#threads', '2');
    await page.waitForFunction(() => window.tarvok.engine.log.includes('> setoption name Threads value 2'));
    await analyse(page);
    await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, null, { timeout: 10000 });
    await play(page, 'e2', 'e4');
    await plies(page, 1);
    await page.waitForFunction(() => window.tarvok.ui.analysing && window.tarvok.ui.lines.filter(Boolean).length === 3,
                               null, { timeout: 10000 });
    const lines = await page.evaluate(() => window.tarvok.ui.lines.filter(Boolean).map(l => l.pv[0]));
    const black = (await game(page)).states[1].moves;
    for (const move of lines) assert.ok(black.includes(move), `${move} is Black's`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
