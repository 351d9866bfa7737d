// The board as the page draws it: 64 squares in a grid, the pieces of a FEN
// on them, and the marks the page asks for (the picked piece, the squares it
// may go to, the last move, a King in check). A click on a square goes to
// the page's handler with the square's name.
'use strict';

import { pieceSvg } from './pieces.js';

const Files = 'abcdefgh';

// The pieces of a FEN's first field by square name ("e1": "K").
export function piecesOf(fen) {
  const pieces = {};
  const ranks = fen.split(' ')[0].split('/');
  ranks.forEach((row, index) => {
    const rank = 8 - index;
    let file = 0;
    for (const c of row) {
      if (c >= '1' && c <= '8') file += Number(c);
      else pieces[Files[file++] + rank] = c;
    }
  });
  return pieces;
}

export class Board {
  constructor(element, onSquare) {
    this.element = element;
    this.squares = {};
    element.classList.add('board');
    element.setAttribute('role', 'grid');
    for (let i = 0; i < 64; ++i) {
      const square = document.createElement('div');
      square.addEventListener('click', () => onSquare(square.dataset.square));
      element.appendChild(square);
    }
    this.flipped = null;
  }

  // Lays the squares out for the side at the bottom.
  orient(flipped) {
    if (this.flipped === flipped) return;
    this.flipped = flipped;
    this.squares = {};
    [...this.element.children].forEach((square, i) => {
      const row = Math.floor(i / 8);
      const column = i % 8;
      const file = flipped ? 7 - column : column;
      const rank = flipped ? row + 1 : 8 - row;
      const name = Files[file] + rank;
      square.dataset.square = name;
      square.className = 'square ' + ((file + rank) % 2 === 0 ? 'light' : 'dark');
      this.squares[name] = square;
    });
  }

  // view: { fen, flipped, selected, targets: [{ square, capture }], lastMove: [from, to], check }
  render(view) {
    this.orient(view.flipped);
    const pieces = piecesOf(view.fen);
    const targets = new Map((view.targets || []).map(t => [t.square, t]));
    const bottomRank = view.flipped ? '8' : '1';
    const leftFile = view.flipped ? 'h' : 'a';
    for (const [name, square] of Object.entries(this.squares)) {
      const piece = pieces[name];
      let html = piece ? pieceSvg(piece) : '';
      if (name[1] === bottomRank) html += `<span class="coord file">${name[0]}</span>`;
      if (name[0] === leftFile) html += `<span class="coord rank">${name[1]}</span>`;
      const target = targets.get(name);
      if (target) html += `<span class="hint${target.capture ? ' capture' : ''}"></span>`;
      square.innerHTML = html;
      square.dataset.piece = piece || '';
      square.classList.toggle('selected', view.selected === name);
      square.classList.toggle('target', Boolean(target));
      square.classList.toggle('last', Boolean(view.lastMove && view.lastMove.includes(name)));
      square.classList.toggle('check', view.check === name);
    }
  }
}
