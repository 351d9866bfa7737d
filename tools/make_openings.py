#!/usr/bin/env python3
"""Writes Knightmate start positions for matches: a few random legal plies from the
initial position, kept when Fairy-Stockfish scores the result as roughly level.

Each line is an EPD position (board, side, castling, en passant) that
tools/match.sh --openings plays twice, once with each colour.

    tools/make_openings.py --count 200 --seed 1 --out tools/openings.epd [--plies 4]
"""

import argparse
import random
import sys

from tune_games import ENGINE, Engine, start_position


def level_score(engine, moves, depth):
    _, score = engine.search(start_position(moves), f"depth {depth}")
    return score[1] if score and score[0] == "cp" else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--plies", type=int, default=4)
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--margin", type=int, default=60, help="largest |score| in centipawns kept")
    parser.add_argument("--out", required=True)
    parser.add_argument("--engine", default=ENGINE)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    engine = Engine(args.engine)
    seen = set()
    tries = 0
    with open(args.out, "w") as out:
        while len(seen) < args.count and tries < args.count * 50:
            tries += 1
            moves = []
            for _ in range(args.plies):
                legal = engine.legal_moves(moves)
                if not legal:
                    break
                moves.append(rng.choice(legal))
            if len(moves) < args.plies:
                continue
            fen, in_check = engine.fen_and_check(moves)
            epd = " ".join(fen.split()[:4])
            if in_check or epd in seen:
                continue
            score = level_score(engine, moves, args.depth)
            if score is None or abs(score) > args.margin:
                continue
            seen.add(epd)
            out.write(epd + "\n")
            out.flush()
    engine.close()
    print(f"{len(seen)} positions from {tries} tries", file=sys.stderr)


if __name__ == "__main__":
    main()
