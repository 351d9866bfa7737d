// The pieces as SVG, drawn for this page (45 by 45 units each). Knightmate's
// King is royal and leaps like a knight: it is drawn as a knight's head with
// a crown. The Mann steps like an orthodox king but is no royal piece: it is
// drawn as a king's figure with a plain round cap in place of the cross.
'use strict';

export const PieceNames = {
  p: 'Pawn', m: 'Mann', b: 'Bishop', r: 'Rook', q: 'Queen', k: 'King',
};

export const PieceHelp = {
  k: 'King: royal, leaps like a knight',
  m: 'Mann: steps one square any way, like a chess king',
  q: 'Queen', r: 'Rook', b: 'Bishop', p: 'Pawn',
};

const Shapes = {
  p: `<circle cx="22.5" cy="13" r="5.5"/>
      <path d="M17 22 Q22.5 17 28 22 L30 33 L15 33 Z"/>
      <path d="M11 39 L12 34 L33 34 L34 39 Z"/>`,
  r: `<path d="M12 10 L16 10 L16 13 L20 13 L20 10 L25 10 L25 13 L29 13 L29 10 L33 10 L33 16 L12 16 Z"/>
      <path d="M15 17 L30 17 L31 33 L14 33 Z"/>
      <path d="M10 39 L11 34 L34 34 L35 39 Z"/>`,
  b: `<circle cx="22.5" cy="7.5" r="2.5"/>
      <path d="M22.5 10 C30 15 31 22 27 28 L18 28 C14 22 15 15 22.5 10 Z"/>
      <path d="M25 15 L20.5 21" class="detail"/>
      <path d="M16 29 L29 29 L30 33 L15 33 Z"/>
      <path d="M10 39 L11 34 L34 34 L35 39 Z"/>`,
  q: `<circle cx="9" cy="12" r="2.2"/><circle cx="15.5" cy="9" r="2.2"/><circle cx="22.5" cy="8" r="2.2"/>
      <circle cx="29.5" cy="9" r="2.2"/><circle cx="36" cy="12" r="2.2"/>
      <path d="M9 14 L14 26 L15.5 11.5 L19.5 25 L22.5 10.5 L25.5 25 L29.5 11.5 L31 26 L36 14 L32 31 L13 31 Z"/>
      <path d="M13 32 L32 32 L33 34 L12 34 Z"/>
      <path d="M10 39 L11 35 L34 35 L35 39 Z"/>`,
  // A knight's head with a crown: the royal King that leaps like a knight.
  k: `<path d="M15 8 L14 1.5 L18 4.5 L21 0.5 L24 4.5 L28 1.5 L27 8 Z" class="crown"/>
      <path d="M14 38 L14.5 32 C15 27 20 24.5 21.5 21 L14 24.5 C10.5 26 8 23 9.5 20 L17 12.5 L17.5 8.5 L21.5 11 C30 11 35.5 19 34.5 38 Z"/>
      <circle cx="19" cy="15.5" r="1.3" class="detail-fill"/>
      <path d="M10 39 L11 35.5 L35 35.5 L36 39 Z"/>`,
  // A king's figure under a plain cap: the Mann, a commoner that steps like a king.
  m: `<circle cx="22.5" cy="7" r="3.2"/>
      <path d="M15.5 14 C15.5 9.5 29.5 9.5 29.5 14 Z"/>
      <path d="M14 15 L31 15 C35 20 33 26 31 31 L14 31 C12 26 10 20 14 15 Z"/>
      <path d="M15 22 L30 22" class="detail"/>
      <path d="M12 32 L33 32 L34 34.5 L11 34.5 Z"/>
      <path d="M10 39 L11 35.5 L34 35.5 L35 39 Z"/>`,
};

// The SVG of a piece: `letter` as FEN writes it (upper case White).
export function pieceSvg(letter) {
  const type = letter.toLowerCase();
  const white = letter !== type;
  const colour = white ? 'white' : 'black';
  const name = `${white ? 'White' : 'Black'} ${PieceNames[type]}`;
  return `<svg class="piece ${colour}" viewBox="0 0 45 45" role="img" aria-label="${name}">` +
         `<title>${name}: ${PieceHelp[type]}</title>${Shapes[type]}</svg>`;
}
