"""The positions of the games of a PGN file (cutechess-cli's, variant
knightmate), with the moves in UCI notation, for the suite tools.

    from pgn_positions import game_positions

The SAN moves are read against Fairy-Stockfish's legal moves (`go perft 1`)
and its FEN after each move (`d`), so no move generator is needed here.
"""

import re

from fairy_stockfish import FairyStockfish

START = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1"


def parse_games(text):
    """Yields (tags, SAN moves) for each game of a PGN text."""
    tags, body = {}, []

    def finish():
        movetext = " ".join(body)
        movetext = re.sub(r"\{[^}]*\}", " ", movetext)
        movetext = re.sub(r"\([^)]*\)", " ", movetext)
        moves = []
        for word in movetext.split():
            word = re.sub(r"^\d+\.+", "", word)
            if not word or word in ("1-0", "0-1", "1/2-1/2", "*") or word.startswith("$"):
                continue
            moves.append(word)
        return tags, moves

    for line in text.splitlines():
        tag = re.match(r'^\[(\w+) "(.*)"\]\s*$', line)
        if tag:
            if body:
                yield finish()
                tags, body = {}, []
            tags[tag.group(1)] = tag.group(2)
        elif line.strip():
            body.append(line.strip())
    if tags or body:
        yield finish()


def board_of(fen):
    """Square name -> piece letter of a FEN's placement."""
    board = {}
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
            else:
                board["abcdefgh"[file] + str(8 - rank_index)] = c
                file += 1
    return board


def san_to_uci(san, fen, legal):
    """The legal UCI move that the SAN names in the position, or None."""
    san = san.rstrip("+#!?")
    board = board_of(fen)
    white = fen.split()[1] == "w"
    if san in ("O-O", "0-0", "O-O-O", "0-0-0"):
        rank = "1" if white else "8"
        to = ("g" if san.count("O") + san.count("0") == 2 else "c") + rank
        return next((m for m in legal if m[:2] == "e" + rank and m[2:4] == to), None)
    m = re.match(r"^([KQRBMN])?([a-h])?([1-8])?x?([a-h][1-8])(?:=?([QRBMN]))?$", san)
    if not m:
        return None
    piece, from_file, from_rank, to, promotion = m.groups()
    piece = piece or "P"
    found = []
    for move in legal:
        if move[2:4] != to or board.get(move[:2], "").upper() != piece:
            continue
        if from_file and move[0] != from_file or from_rank and move[1] != from_rank:
            continue
        if (promotion or "").lower() != move[4:5]:
            continue
        found.append(move)
    return found[0] if len(found) == 1 else None


class GameReader:
    """Replays games on Fairy-Stockfish."""

    def __init__(self, fairy=None):
        self.fairy = fairy or FairyStockfish()

    def legal_moves(self, fen):
        divide, _ = self.fairy.divide("fen " + fen, 1)
        return list(divide)

    def after(self, fen, move):
        return self.fairy.board(f"fen {fen} moves {move}")

    def positions(self, tags, sans):
        """Yields (fen, in check, legal moves, the move played in UCI, the square the move
        before took on or None) along a game."""
        fen = tags.get("FEN", START)
        fen, check = self.fairy.board("fen " + fen)
        taken_on = None
        for san in sans:
            legal = self.legal_moves(fen)
            move = san_to_uci(san, fen, legal)
            if move is None:
                return
            yield fen, check, legal, move, taken_on
            taken_on = move[2:4] if move[2:4] in board_of(fen) else None
            fen, check = self.after(fen, move)


def game_positions(paths, fairy=None):
    """Yields (game number, ply, fen, in check, legal moves, played move, the square the
    previous move took on) of every position of the games of the files."""
    reader = GameReader(fairy)
    number = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for tags, sans in parse_games(text):
            if tags.get("Variant", "knightmate").lower() != "knightmate":
                continue
            number += 1
            for ply, (fen, check, legal, move, taken_on) in enumerate(reader.positions(tags, sans)):
                yield number, ply, fen, check, legal, move, taken_on
