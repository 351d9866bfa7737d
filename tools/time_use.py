#!/usr/bin/env python3
"""How each engine of a cutechess-cli PGN spends its clock: mean seconds a move.

    tools/time_use.py PGN [PGN ...] [--ranges 1-10,11-25,26-40,41-]

For every engine (by the White and Black tags), the mean time of its moves in
each range of move numbers, from the "{score/depth time}" comments that
cutechess-cli writes, and the number of moves counted. Book moves (no time in
the comment) are left out.
"""
import argparse
import re
import sys
from collections import defaultdict

TAG = re.compile(r'^\[(\w+) "(.*)"\]\s*$')


def games(text):
    """Yields (tags, movetext) for each game."""
    tags, moves = {}, []
    for line in text.splitlines():
        match = TAG.match(line)
        if match:
            if moves:
                yield tags, " ".join(moves)
                tags, moves = {}, []
            tags[match.group(1)] = match.group(2)
        elif line.strip():
            moves.append(line)
    if moves:
        yield tags, " ".join(moves)


def move_times(movetext):
    """The seconds of each timed comment, in order of the plies."""
    for comment in re.findall(r"\{[^}]*\}", movetext):
        found = re.search(r"(\d+(?:\.\d+)?)(m?s)\s*\}$", comment)
        if found:
            value = float(found.group(1))
            yield value / 1000 if found.group(2) == "ms" else value
        else:
            yield None


def parse_ranges(text):
    ranges = []
    for part in text.split(","):
        low, _, high = part.partition("-")
        ranges.append((int(low), int(high) if high else 10**9))
    return ranges


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pgn", nargs="+")
    parser.add_argument("--ranges", default="1-10,11-25,26-40,41-")
    args = parser.parse_args()
    ranges = parse_ranges(args.ranges)
    spent = defaultdict(lambda: [[0.0, 0] for _ in ranges])
    for path in args.pgn:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for tags, movetext in games(text):
            # The first ply's side: White unless the FEN says Black moves first.
            fen = tags.get("FEN", "")
            black_first = len(fen.split()) > 1 and fen.split()[1] == "b"
            first_move = int(fen.split()[5]) if len(fen.split()) > 5 else 1
            for ply, seconds in enumerate(move_times(movetext)):
                if seconds is None:
                    continue
                side_ply = ply + (1 if black_first else 0)
                engine = tags.get("White" if side_ply % 2 == 0 else "Black", "?")
                number = first_move + side_ply // 2
                for i, (low, high) in enumerate(ranges):
                    if low <= number <= high:
                        spent[engine][i][0] += seconds
                        spent[engine][i][1] += 1
    if not spent:
        sys.exit("time_use.py: no timed moves found")
    names = [f"{low}-{high}" if high < 10**9 else f"{low}-" for low, high in ranges]
    header = "".join(f"{name:>17}" for name in names)
    print(f"{'engine':<28}{header}")
    for engine, cells in sorted(spent.items()):
        row = "".join(f"{(s / n if n else 0):>9.2f}s ({n:>4})" for s, n in cells)
        print(f"{engine:<28}{row}")


if __name__ == "__main__":
    main()
