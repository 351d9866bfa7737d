#!/usr/bin/env python3
"""Plays fast Fairy-Stockfish self-play games of Knightmate and writes training positions.

Each game starts with a few random legal moves, then Fairy-Stockfish plays both sides
at a fixed node count. Every position from the chosen ply on where the side to move is
not in check and the move played is not a capture is written as one line:

    FEN;score;result

score is Fairy-Stockfish's search score in centipawns for the side to move (mate
scores clipped to +-3000), result the game's result for White (1, 0.5 or 0).

    tools/tune_games.py --games 400 --seed 1 --out positions1.txt [--nodes 2000]
"""

import argparse
import random
import sys

from fairy_stockfish import PATH as ENGINE, FairyStockfish


class Engine(FairyStockfish):
    """Fairy-Stockfish playing from the start position after a list of moves."""

    def __init__(self, path):
        super().__init__(path, hash_mb=16)

    def legal_moves(self, moves):
        divide, _ = self.divide(start_position(moves), 1)
        return list(divide)

    def fen_and_check(self, moves):
        return self.board(start_position(moves))

    def best_move(self, moves, nodes):
        """The move at a node count and its score, mates clipped to +-3000."""
        move, score = self.search(start_position(moves), f"nodes {nodes}")
        if score is None:
            return move, None
        kind, value = score
        if kind == "mate":
            return move, 3000 if value > 0 else -3000
        return move, value


def start_position(moves):
    return "startpos moves " + " ".join(moves)


def is_capture(fen, move):
    board = fen.split()[0]
    squares = {}
    rank = 7
    for row in board.split("/"):
        file = 0
        for ch in row:
            if ch.isdigit():
                file += int(ch)
            else:
                squares[(file, rank)] = ch
                file += 1
        rank -= 1
    to = (ord(move[2]) - 97, int(move[3]) - 1)
    frm = (ord(move[0]) - 97, int(move[1]) - 1)
    if to in squares:
        return True
    # en passant: a pawn changing file onto an empty square
    return squares.get(frm, "").lower() == "p" and frm[0] != to[0]


def play_game(engine, rng, nodes, random_plies, first_ply, max_plies):
    moves = []
    for _ in range(random_plies):
        legal = engine.legal_moves(moves)
        if not legal:
            return None
        moves.append(rng.choice(legal))
    records = []
    white_scores = []
    result = None
    while result is None:
        ply = len(moves)
        white_to_move = ply % 2 == 0
        move, score = engine.best_move(moves, nodes)
        if move == "(none)":
            if score is not None and score <= -3000:
                result = 0.0 if white_to_move else 1.0
            else:
                result = 0.5
            break
        if score is None:
            score = 0
        white_score = score if white_to_move else -score
        white_scores.append(white_score)
        if ply >= first_ply:
            fen, in_check = engine.fen_and_check(moves)
            if not in_check and not is_capture(fen, move) and abs(score) < 3000:
                records.append((fen, score))
        moves.append(move)
        # Adjudication: a decisive score held for eight plies, a dead level score for
        # twenty plies late in the game, or the length limit.
        recent = white_scores[-8:]
        if len(recent) == 8 and all(s >= 1000 for s in recent):
            result = 1.0
        elif len(recent) == 8 and all(s <= -1000 for s in recent):
            result = 0.0
        elif len(white_scores) >= 20 and ply > 80 and all(abs(s) <= 5 for s in white_scores[-20:]):
            result = 0.5
        elif len(moves) >= max_plies:
            result = 0.5
    return records, result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--nodes", type=int, default=2000)
    parser.add_argument("--random-plies", type=int, default=6)
    parser.add_argument("--first-ply", type=int, default=10)
    parser.add_argument("--max-plies", type=int, default=240)
    parser.add_argument("--out", required=True)
    parser.add_argument("--engine", default=ENGINE)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    engine = Engine(args.engine)
    with open(args.out, "w") as out:
        for game in range(args.games):
            played = play_game(engine, rng, args.nodes, args.random_plies, args.first_ply, args.max_plies)
            if played is None:
                continue
            records, result = played
            for fen, score in records:
                out.write(f"{fen};{score};{result}\n")
            out.flush()
            print(f"game {game + 1}: {len(records)} positions, result {result}", file=sys.stderr)
    engine.close()


if __name__ == "__main__":
    main()
