#!/usr/bin/env python3
"""Compares the strong search's speed of two Tarvok builds in one run.

Each build searches every position to a fixed depth through UCI (Style
strong, one thread, a new game before each position); the builds take turns,
position by position and round by round, so that the load of a shared machine
falls on both alike. For every position it prints the median time to the depth
and nodes per second of each build, their ratio new/old and the spread of the
ratio over the rounds (lowest to highest), then the same over all positions
(the geometric mean of the ratios).

    tools/speed_compare.py OLD_TARVOK NEW_TARVOK [--depth D] [--rounds N] [--fen FEN ...]

Without --fen the positions are the bench positions (src/driver/bench_positions.h);
other positions (middle games of real play, say) are given with --fen.
"""

import argparse
import math
import os
import re
import statistics
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_positions():
    text = open(os.path.join(REPO, "src", "driver", "bench_positions.h")).read()
    block = text[text.index("SearchPositions"):]
    return re.findall(r'\{"(\w+)", "([^"]+)"\}', block)


class Engine:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Style value strong")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def wait(self, word):
        lines = []
        for line in self.proc.stdout:
            lines.append(line)
            if line.startswith(word):
                return lines
        raise RuntimeError("engine ended")

    def search(self, fen, depth):
        self.send("ucinewgame")
        self.send("isready")
        self.wait("readyok")
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        nodes = ms = None
        for line in self.wait("bestmove"):
            m = re.search(r"\bdepth (\d+) .*\bnodes (\d+) .*\btime (\d+)", line)
            if m and " pv " in line and int(m.group(1)) == depth:
                nodes, ms = int(m.group(2)), int(m.group(3))
        return nodes, max(ms, 1)

    def quit(self):
        self.send("quit")
        self.proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--depth", type=int, default=16)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--fen", action="append", default=[])
    args = parser.parse_args()
    positions = [("fen%d" % (i + 1), f) for i, f in enumerate(args.fen)] or bench_positions()

    engines = {"old": Engine(args.old), "new": Engine(args.new)}
    results = {name: {"old": [], "new": []} for name, _ in positions}
    for r in range(args.rounds):
        for name, fen in positions:
            order = ("old", "new") if r % 2 == 0 else ("new", "old")
            for side in order:
                results[name][side].append(engines[side].search(fen, args.depth))
    for engine in engines.values():
        engine.quit()

    print("%-10s %10s %10s %7s %13s   %10s %10s %7s %13s" %
          ("position", "old ms", "new ms", "ratio", "spread", "old knps", "new knps", "ratio", "spread"))
    time_ratios, nps_ratios = [], []
    for name, _ in positions:
        old, new = results[name]["old"], results[name]["new"]
        t_r = [n[1] / o[1] for o, n in zip(old, new)]
        s_r = [(n[0] / n[1]) / (o[0] / o[1]) for o, n in zip(old, new)]
        time_ratios.append(statistics.median(t_r))
        nps_ratios.append(statistics.median(s_r))
        print("%-10s %10d %10d %7.2f %6.2f-%-6.2f   %10.0f %10.0f %7.2f %6.2f-%-6.2f" % (
            name, statistics.median(o[1] for o in old), statistics.median(n[1] for n in new),
            statistics.median(t_r), min(t_r), max(t_r),
            statistics.median(o[0] / o[1] for o in old), statistics.median(n[0] / n[1] for n in new),
            statistics.median(s_r), min(s_r), max(s_r)))
    geo = lambda xs: math.exp(sum(math.log(x) for x in xs) / len(xs))
    print("geometric mean: time to depth %d new/old %.2f, nodes per second new/old %.2f" %
          (args.depth, geo(time_ratios), geo(nps_ratios)))


if __name__ == "__main__":
    sys.exit(main())
