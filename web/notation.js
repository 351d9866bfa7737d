// Standard algebraic notation for the move list and the PGN, written from
// what the engine said: the position's FEN, its legal moves and, after the
// move, whether it gives check or mate. K is the King, M the Mann, as
// Fairy-Stockfish writes Knightmate.
'use strict';

import { piecesOf } from './board.js';

export function sanOf(move, fen, legalMoves, after) {
  const pieces = piecesOf(fen);
  const from = move.slice(0, 2);
  const to = move.slice(2, 4);
  const promotion = move.slice(4);
  const piece = pieces[from].toUpperCase();
  const suffix = after.state === 'checkmate' ? '#' : after.check ? '+' : '';
  if (piece === 'K' && from[1] === to[1] && Math.abs(from.charCodeAt(0) - to.charCodeAt(0)) === 2)
    return (to[0] === 'g' ? 'O-O' : 'O-O-O') + suffix;
  const capture = Boolean(pieces[to]) || (piece === 'P' && from[0] !== to[0]);
  if (piece === 'P')
    return (capture ? from[0] + 'x' : '') + to + (promotion ? '=' + promotion.toUpperCase() : '') + suffix;
  // The other pieces of the same kind that can go to the same square.
  const rivals = legalMoves
    .filter(m => m !== move && m.slice(2, 4) === to && pieces[m.slice(0, 2)] === pieces[from])
    .map(m => m.slice(0, 2));
  let from_hint = '';
  if (rivals.length > 0) {
    if (!rivals.some(s => s[0] === from[0])) from_hint = from[0];
    else if (!rivals.some(s => s[1] === from[1])) from_hint = from[1];
    else from_hint = from;
  }
  return piece + from_hint + (capture ? 'x' : '') + to + suffix;
}
