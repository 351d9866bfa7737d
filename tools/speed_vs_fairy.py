#!/usr/bin/env python3
"""Speed of the strong style against Fairy-Stockfish, in one run.

Every engine searches each of the benchmark's search positions
(src/driver/bench_positions.h) to a fixed depth over UCI, one thread, the same
hash size, a new game before each position; the rounds are interleaved (engine
after engine, position after position) so that a change of the machine's load
falls on all of them alike. Prints, per engine and position, the nodes, the
time to the depth and the nodes per second (the median over the rounds), and
the totals.

  tools/speed_vs_fairy.py [--depth 12] [--rounds 3] [--hash 64]
      [--tarvok build/release/tarvok] [--fairy PATH] [--fairy-current PATH]

--fairy is Debian's fairy-stockfish, found on PATH (or in /usr/games, where
Debian installs it) unless given; --fairy-current is a Fairy-Stockfish built
from its source, compared only when given. An engine that is missing is left
out. Standard library only.
"""

import argparse
import os
import re
import shutil
import statistics
import sys
import time

from fairy_stockfish import FairyStockfish


def positions(root):
    text = open(os.path.join(root, "src", "driver", "bench_positions.h")).read()
    block = text[text.index("SearchPositions"):]
    block = block[:block.index("}};")]
    return re.findall(r'\{"([^"]+)", "([^"]+)"\}', block)


class Engine(FairyStockfish):
    """Any UCI engine of variant knightmate (Tarvok too), on one thread."""

    def __init__(self, command, hash_mb):
        super().__init__(command[0], hash_mb, command[1:])
        self.send("setoption name Threads value 1")

    def search(self, fen, depth):
        """Nodes and seconds to reach `depth`, by the engine's last info line at that depth."""
        self.send("ucinewgame")
        self.send("isready")
        self.read_until("readyok")
        self.send(f"position fen {fen}")
        started = time.monotonic()
        self.send(f"go depth {depth}")
        lines = self.read_until("bestmove")
        wall = time.monotonic() - started
        nodes, millis = None, None
        for line in lines:
            words = line.split()
            if words[:1] != ["info"] or "nodes" not in words or "depth" not in words:
                continue
            nodes = int(words[words.index("nodes") + 1])
            if "time" in words:
                millis = int(words[words.index("time") + 1])
        if nodes is None:
            raise RuntimeError(f"no info line with nodes for {fen}")
        seconds = millis / 1000 if millis else wall
        return nodes, seconds



def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--depth", type=int, default=12)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--hash", type=int, default=64)
    parser.add_argument("--tarvok", default=os.path.join(root, "build", "release", "tarvok"))
    parser.add_argument("--fairy", default=shutil.which("fairy-stockfish") or "/usr/games/fairy-stockfish")
    parser.add_argument("--fairy-current", help="a Fairy-Stockfish built from its source")
    args = parser.parse_args()
    if args.depth < 1 or args.rounds < 1:
        parser.error("--depth and --rounds are at least 1")

    engines = [("tarvok strong", [args.tarvok, "--style=strong"]),
               ("Fairy-Stockfish 11.1", [args.fairy]),
               ("Fairy-Stockfish current", [args.fairy_current])]
    engines = [(name, command) for name, command in engines if command[0] and os.access(command[0], os.X_OK)]
    if not engines:
        sys.exit("speed_vs_fairy: no engine found")
    board = positions(root)
    results = {(name, pos): [] for name, _ in engines for pos, _ in board}
    running = {name: Engine(command, args.hash) for name, command in engines}
    for _ in range(args.rounds):
        for pos, fen in board:
            for name, _ in engines:
                results[(name, pos)].append(running[name].search(fen, args.depth))
    for engine in running.values():
        engine.close()

    print(f"depth {args.depth}, one thread, hash {args.hash} MB, median of {args.rounds} rounds")
    print(f"| position | " + " | ".join(f"{name}: nodes, ms, knps" for name, _ in engines) + " |")
    print("|---|" + "---|" * len(engines))
    totals = {name: [0, 0.0] for name, _ in engines}
    for pos, _ in board:
        cells = []
        for name, _ in engines:
            runs = results[(name, pos)]
            nodes = runs[0][0]
            seconds = statistics.median(s for _, s in runs)
            totals[name][0] += nodes
            totals[name][1] += seconds
            cells.append(f"{nodes}, {seconds * 1000:.0f}, {nodes / max(seconds, 1e-3) / 1000:.0f}")
        print(f"| {pos} | " + " | ".join(cells) + " |")
    cells = [f"{n}, {s * 1000:.0f}, {n / max(s, 1e-3) / 1000:.0f}" for n, s in totals.values()]
    print("| total | " + " | ".join(cells) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
