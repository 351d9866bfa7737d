#!/usr/bin/env python3
"""Checks the endgame tables against Fairy-Stockfish's own search: random
positions of every table (tarvok-tb sample), each searched by Fairy-Stockfish.

A mate it finds must be for the side the table says wins, and no shorter
than the table's distance (the table's is the shortest forced mate). A table
win counts as confirmed when the search finds a mate for the winner, and as
seen when it only scores the winner ahead; a table draw must not get a mate.

    python3 tools/tb_fairy_check.py --tb build/release/tarvok-tb --dir TABLES \
        [--count 20] [--seed 1] [--pieces 4] [--depth 24] [--fairy PATH]

Exit status 1 when any position contradicts its table.
"""

import argparse
import collections
import shutil
import subprocess
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
from fairy_stockfish import FairyStockfish  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tb", required=True, help="the tarvok-tb binary")
    parser.add_argument("--dir", required=True, help="the tables' directory")
    parser.add_argument("--count", type=int, default=20, help="positions per table")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--pieces", type=int, default=4)
    parser.add_argument("--depth", type=int, default=24, help="the least search depth (a mate of n moves gets 2n+2 plies)")
    parser.add_argument("--max-depth", type=int, default=40)
    parser.add_argument("--fairy", default=shutil.which("fairy-stockfish") or "/usr/games/fairy-stockfish")
    args = parser.parse_args()

    sample = subprocess.run([args.tb, "sample", args.dir, "--count", str(args.count), "--seed", str(args.seed),
                             "--pieces", str(args.pieces)], check=True, capture_output=True, text=True).stdout
    fairy = FairyStockfish(args.fairy, hash_mb=64)
    tally = collections.defaultdict(collections.Counter)
    wrong = []
    for line in sample.splitlines():
        name, fen, value = line.split(";")
        kind, _, moves = value.partition(" ")
        moves = int(moves) if moves else 0
        depth = min(max(args.depth, 2 * moves + 2), args.max_depth)
        fairy.send("ucinewgame")
        _, score = fairy.search("fen " + fen, f"depth {depth}")
        found = score[1] if score and score[0] == "mate" else None
        cp = score[1] if score and score[0] == "cp" else 0
        t = tally[name]
        t["positions"] += 1
        if kind == "draw":
            if found is not None:
                wrong.append(f"{name} {fen}: table draw, Fairy-Stockfish mate {found}")
            else:
                t["draw agreed"] += 1
            continue
        sign = 1 if kind == "win" else -1
        if found is not None:
            if found * sign <= 0:
                wrong.append(f"{name} {fen}: table {value}, Fairy-Stockfish mate {found} for the other side")
            elif abs(found) < moves:
                wrong.append(f"{name} {fen}: table {value}, Fairy-Stockfish mate {found} is shorter")
            else:
                t["mate confirmed"] += 1
                if abs(found) == moves:
                    t["same distance"] += 1
        elif cp * sign > 0:
            t["ahead, no mate seen"] += 1
        else:
            t["not seen"] += 1
    fairy.close()

    keys = ["positions", "mate confirmed", "same distance", "ahead, no mate seen", "not seen", "draw agreed"]
    print("| table | " + " | ".join(keys) + " |")
    print("|---|" + "---|" * len(keys))
    total = collections.Counter()
    for name, t in tally.items():
        total.update(t)
        print(f"| {name} | " + " | ".join(str(t[k]) for k in keys) + " |")
    print("| all | " + " | ".join(str(total[k]) for k in keys) + " |")
    for w in wrong:
        print("CONTRADICTION", w)
    print(f"{len(wrong)} contradictions in {total['positions']} positions")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
