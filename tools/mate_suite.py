#!/usr/bin/env python3
"""Mate distances over UCI: a suite of positions with known shortest mates,
made from games with Fairy-Stockfish, and a test of an engine on it.

    tools/mate_suite.py make GAMES.PGN... --out SUITE [--fairy PATH]
                        [--scan LIMIT] [--confirm LIMIT] [--max-moves N]
    tools/mate_suite.py run SUITE --engine CMD [--option NAME=VALUE]...
                        [--movetime MS] [--limit LIMIT]

make: every position of the games (cutechess-cli PGN, variant knightmate) is
searched by Fairy-Stockfish with --scan (default `depth 10`); where the side to
move mates in 1 to --max-moves (default 8) moves, a search with --confirm
(default `movetime 3000`) must report the same distance or a shorter one,
which is kept. At most one position per game and distance. A suite line is
`FEN;mate N;bm MOVE` (FEN with the six fields, MOVE Fairy-Stockfish's first
move).

run: the engine (a command line; knightmate is set as UCI_Variant when the
engine offers it, every --option is sent as setoption) searches each position
with `go movetime MS` (default 300) or `go LIMIT`; a position counts as exact
when the last score it reported is `mate N` with the suite's N. Prints each
miss, the exact share by distance and overall. Exits 0.
"""

import argparse
import shlex
import sys
from collections import defaultdict

from fairy_stockfish import FairyStockfish, UciProcess, search_score
from pgn_positions import game_positions

CURRENT_FAIRY = "stockfish"


class UciEngine(UciProcess):
    """An engine under UCI, with its info lines kept per search."""

    def __init__(self, command, options=()):
        super().__init__(shlex.split(command), "the engine")
        self.send("uci")
        lines = self.read_until("uciok")
        if any("UCI_Variant" in line for line in lines):
            self.send("setoption name UCI_Variant value knightmate")
        for option in options:
            name, value = option.split("=", 1)
            self.send(f"setoption name {name} value {value}")
        self.send("isready")
        self.read_until("readyok")

    def search(self, fen, limit):
        """The info lines and the best move of `go LIMIT` from a new game at FEN."""
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("isready")
        self.read_until("readyok")
        self.send("go " + limit)
        lines = self.read_until("bestmove")
        return lines[:-1], lines[-1].split()[1]


def read_suite(path):
    """(fen, fields) of each line of a suite file: fields maps 'mate', 'bm' and others to their text."""
    suite = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(";")
            fields = {}
            for part in parts[1:]:
                key, _, value = part.strip().partition(" ")
                fields[key] = value
            suite.append((parts[0].strip(), fields))
    return suite


def make(args):
    fairy = FairyStockfish(args.fairy)
    reader_fairy = FairyStockfish(args.fairy)
    kept = set()
    out = []
    for game, ply, fen, _check, _legal, _move, _before in game_positions(args.games, reader_fairy):
        _, score = fairy.search("fen " + fen, args.scan)
        if not score or score[0] != "mate" or not 1 <= score[1] <= args.max_moves:
            continue
        if (game, score[1]) in kept:
            continue
        best, deep = fairy.search("fen " + fen, args.confirm)
        if not deep or deep[0] != "mate" or not 1 <= deep[1] <= score[1]:
            continue
        moves = deep[1]
        if (game, moves) in kept:
            continue
        kept.add((game, moves))
        out.append(f"{fen};mate {moves};bm {best}")
        print(f"game {game} ply {ply}: mate {moves} {best}", file=sys.stderr)
    fairy.close()
    reader_fairy.close()
    out.sort(key=lambda line: int(line.split(";mate ")[1].split(";")[0]))
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(f"# Shortest mates by Fairy-Stockfish ({args.confirm}), from {len(set(g for g, _ in kept))} games\n")
        for line in out:
            f.write(line + "\n")
    print(f"{len(out)} positions written to {args.out}")


def last_mate(lines):
    score = search_score(lines)
    return score[1] if score and score[0] == "mate" else None


def run(args):
    engine = UciEngine(args.engine, args.option)
    limit = args.limit or f"movetime {args.movetime}"
    by_distance = defaultdict(lambda: [0, 0])
    for fen, fields in read_suite(args.suite):
        want = int(fields["mate"])
        lines, best = engine.search(fen, limit)
        got = last_mate(lines)
        by_distance[want][1] += 1
        if got == want:
            by_distance[want][0] += 1
        else:
            print(f"miss: {fen} mate {want}: reported {'mate ' + str(got) if got is not None else search_score(lines)}"
                  f" {best}")
    engine.close()
    exact = sum(v[0] for v in by_distance.values())
    total = sum(v[1] for v in by_distance.values())
    for distance in sorted(by_distance):
        hit, n = by_distance[distance]
        print(f"mate {distance}: {hit}/{n}")
    print(f"exact: {exact}/{total} ({100.0 * exact / max(total, 1):.1f}%) at go {limit}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("games", nargs="+")
    m.add_argument("--out", required=True)
    m.add_argument("--fairy", default=CURRENT_FAIRY, help="Fairy-Stockfish (default: stockfish on PATH)")
    m.add_argument("--scan", default="depth 10")
    m.add_argument("--confirm", default="movetime 3000")
    m.add_argument("--max-moves", type=int, default=8)
    r = sub.add_parser("run")
    r.add_argument("suite")
    r.add_argument("--engine", required=True, help="the engine's command line")
    r.add_argument("--option", action="append", default=[], help="NAME=VALUE, sent as setoption")
    r.add_argument("--movetime", type=int, default=300)
    r.add_argument("--limit", help="the go command's limit in place of movetime")
    args = parser.parse_args()
    make(args) if args.command == "make" else run(args)


if __name__ == "__main__":
    main()
