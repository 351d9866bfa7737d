#!/usr/bin/env python3
"""Endgame positions with five or six pieces that simplify into the tables,
for measuring what the tables are worth in games: random legal placements of
a few materials, neither side in check, kept when Fairy-Stockfish's search
at a modest depth gives the side to move an advantage in a range (a game to
convert, not one already decided). Writes EPD lines to standard output.

    python3 tools/make_tb_positions.py [--count 30] [--seed 1] [--depth 12] \
        [--min-cp 100] [--max-cp 900] [--fairy PATH] > endings.epd
"""

import argparse
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fairy_stockfish import FairyStockfish  # noqa: E402

# White's pieces beside the King, then Black's (k the King leaps, m the Mann).
MATERIALS = ["RP/R", "QP/Q", "RP/B", "BP/B", "MP/M", "PP/P", "R/PP", "Q/RP", "RPP/R", "MPP/M", "RM/R", "QB/Q"]


def placement(material, rnd):
    white, black = material.split("/")
    pieces = ["K", "k"] + list(white) + [c.lower() for c in black]
    while True:
        squares = rnd.sample(range(64), len(pieces))
        if all(not (p in "Pp" and s // 8 in (0, 7)) for p, s in zip(pieces, squares)):
            break
    board = [[""] * 8 for _ in range(8)]
    for p, s in zip(pieces, squares):
        board[s // 8][s % 8] = p
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            p = board[rank][file]
            if p:
                row += (str(empty) if empty else "") + p
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--count", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--depth", type=int, default=12)
    parser.add_argument("--min-cp", type=int, default=100)
    parser.add_argument("--max-cp", type=int, default=900)
    parser.add_argument("--fairy", default=shutil.which("fairy-stockfish") or "/usr/games/fairy-stockfish")
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    fairy = FairyStockfish(args.fairy, hash_mb=32)
    found = 0
    while found < args.count:
        material = MATERIALS[found % len(MATERIALS)]
        board = placement(material, rnd)
        # Neither side in check: with each side to move the board has no checkers.
        if any(fairy.board(f"fen {board} {side} - - 0 1")[1] for side in "wb"):
            continue
        fen = f"{board} w - - 0 1"
        _, score = fairy.search("fen " + fen, f"depth {args.depth}")
        if not score or score[0] != "cp" or not args.min_cp <= score[1] <= args.max_cp:
            continue
        print(f"{board} w - - c0 \"{material} {score[1]}cp\";")
        sys.stdout.flush()
        found += 1
    fairy.close()


if __name__ == "__main__":
    main()
