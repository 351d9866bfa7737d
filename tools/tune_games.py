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
import subprocess
import sys

ENGINE = "/usr/games/fairy-stockfish"


class Engine:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name UCI_Variant value knightmate")
        self.send("setoption name Hash value 16")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def wait_for(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine exited")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def legal_moves(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("go perft 1")
        lines = self.wait_for("Nodes searched")
        return [l.split(":")[0] for l in lines if ": " in l and not l.startswith("Nodes")]

    def fen_and_check(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("d")
        lines = self.wait_for("Checkers")
        fen = next(l[5:] for l in lines if l.startswith("Fen: "))
        checkers = lines[-1][len("Checkers:"):].strip()
        return fen, checkers != ""

    def best_move(self, moves, nodes):
        self.send("position startpos moves " + " ".join(moves))
        self.send(f"go nodes {nodes}")
        lines = self.wait_for("bestmove")
        score = None
        for l in lines:
            parts = l.split()
            if "score" in parts:
                i = parts.index("score")
                if parts[i + 1] == "cp":
                    score = int(parts[i + 2])
                elif parts[i + 1] == "mate":
                    m = int(parts[i + 2])
                    score = 3000 if m > 0 else -3000
        return lines[-1].split()[1], score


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
    engine.send("quit")


if __name__ == "__main__":
    main()
