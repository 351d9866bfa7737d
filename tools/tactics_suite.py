#!/usr/bin/env python3
"""A tactics suite from real games: positions where one move is clearly best
by Fairy-Stockfish's analysis with two lines, and a test of engines on it.

    tools/tactics_suite.py make GAMES.PGN... --out SUITE [--fairy PATH]
                           [--scan LIMIT] [--confirm LIMIT] [--gap CP]
                           [--per-game N] [--skip-plies N] [--shallow LIMIT]
    tools/tactics_suite.py filter SUITE --out SUITE [--fairy PATH] [--shallow LIMIT]
    tools/tactics_suite.py run SUITE --engine NAME=COMMAND [--engine ...]
                           [--option NAME:OPTION=VALUE]... [--movetime MS,MS...]
                           [--limit LIMIT]

make: every position of the games (cutechess-cli PGN, variant knightmate)
past --skip-plies (default 8) with at least two legal moves is searched by
Fairy-Stockfish with MultiPV 2 and --scan (default `depth 10`); where the
first line beats the second by --gap centipawns (default 200; a mate counts
as 10000 less its distance), does not lose (at least -100) and the second does
not win as well (below +300), a search with --confirm (default `movetime
4000`) must agree on the move and on the gap. A recapture on the square the
last move took on is not kept (every engine finds it), nor more than
--per-game positions (default 3) of one game, nor a position whose move
Fairy-Stockfish's --shallow search (default `depth 4`, `none` for no such
test) already plays. A suite line is
`FEN;bm MOVE;score CP;second MOVE;second_score CP` (scores from the side to
move's view, `mate N` for mates).

filter: the positions of a suite whose move the --shallow search does not
play already.

run: each engine (NAME=COMMAND; knightmate is set as UCI_Variant where the
engine offers it; --option NAME:OPTION=VALUE is sent to engine NAME) searches
every position for each time in --movetime (default 500,2000 ms) from a new
game, one thread each as the engines start. A position is solved when the
engine's bestmove is the suite's move. For a solved position, the nodes to
first hold the move are the node count of the first info line from which
every later line's first move is the suite's move. Prints per engine and
time the solved share and the median and geometric mean of those node
counts, and with --verbose each position's result.
"""

import argparse
import math
import statistics
import sys

from fairy_stockfish import FairyStockfish
from mate_suite import CURRENT_FAIRY, UciEngine, read_suite
from pgn_positions import game_positions

MATE = 10000


def as_number(kind, value):
    """A score as centipawns, mates as MATE less their distance in moves."""
    if kind == "mate":
        return MATE - value if value > 0 else -MATE - value
    return value


def as_text(kind, value):
    return f"mate {value}" if kind == "mate" else f"cp {value}"


def two_lines(fairy, fen, limit):
    """[(move, kind, value)] of the two lines of a MultiPV 2 search, deepest iteration first line first."""
    fairy.send("position fen " + fen)
    fairy.send("go " + limit)
    lines = fairy.read_until("bestmove")
    last = {}
    for line in lines:
        parts = line.split()
        if "multipv" not in parts or "score" not in parts or " pv " not in line:
            continue
        if "lowerbound" in parts or "upperbound" in parts:
            continue
        index = int(parts[parts.index("multipv") + 1])
        score = parts.index("score")
        move = parts[parts.index("pv") + 1]
        last[index] = (move, parts[score + 1], int(parts[score + 2]))
    return [last[i] for i in sorted(last)]


def make(args):
    fairy = FairyStockfish(args.fairy)
    fairy.send("setoption name MultiPV value 2")
    fairy.send("isready")
    fairy.read_until("readyok")
    reader = FairyStockfish(args.fairy)
    per_game = {}
    out = []
    for game, ply, fen, _check, legal, _move, taken_on in game_positions(args.games, reader):
        if ply < args.skip_plies or len(legal) < 2 or per_game.get(game, 0) >= args.per_game:
            continue
        lines = two_lines(fairy, fen, args.scan)
        if len(lines) < 2 or not clear(lines, args.gap):
            continue
        if taken_on and lines[0][0][2:4] == taken_on:
            continue
        deep = two_lines(fairy, fen, args.confirm)
        if len(deep) < 2 or deep[0][0] != lines[0][0] or not clear(deep, args.gap):
            continue
        if shallow_finds(reader, fen, deep[0][0], args.shallow):
            continue
        (best, kind, value), (second, kind2, value2) = deep
        per_game[game] = per_game.get(game, 0) + 1
        out.append(f"{fen};bm {best};score {as_text(kind, value)};second {second};second_score {as_text(kind2, value2)}")
        print(f"game {game} ply {ply}: {best} {as_text(kind, value)} / {second} {as_text(kind2, value2)}",
              file=sys.stderr)
    fairy.close()
    reader.close()
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(f"# One clearly best move by Fairy-Stockfish (MultiPV 2, {args.confirm}, gap {args.gap} cp),"
                f" from {len(per_game)} games\n")
        for line in out:
            f.write(line + "\n")
    print(f"{len(out)} positions written to {args.out}")


def shallow_finds(fairy, fen, best, limit):
    """Whether a shallow search of Fairy-Stockfish (a new game, one line) already plays `best`."""
    if limit == "none":
        return False
    fairy.send("ucinewgame")
    played, _ = fairy.search("fen " + fen, limit)
    return played == best


def filter_suite(args):
    fairy = FairyStockfish(args.fairy)
    kept = []
    with open(args.suite, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = [line for line in lines if line.startswith("#")]
    for line in lines:
        if not line.strip() or line.startswith("#"):
            continue
        fen, best = line.split(";")[0], line.split(";bm ")[1].split(";")[0]
        if not shallow_finds(fairy, fen, best, args.shallow):
            kept.append(line)
    fairy.close()
    with open(args.out, "w", encoding="utf-8") as f:
        for line in header:
            f.write(line + "\n")
        f.write(f"# Left out: the positions that Fairy-Stockfish's go {args.shallow} already solves\n")
        for line in kept:
            f.write(line + "\n")
    print(f"{len(kept)} of {sum(1 for l in lines if l.strip() and not l.startswith('#'))} positions written to {args.out}")


def clear(lines, gap):
    first = as_number(lines[0][1], lines[0][2])
    second = as_number(lines[1][1], lines[1][2])
    return first - second >= gap and first >= -100 and second < 300


def first_hold(lines, best):
    """The node count of the first info line from which every line's first move is `best`."""
    held = None
    for line in lines:
        parts = line.split()
        if "pv" not in parts or "nodes" not in parts:
            continue
        move = parts[parts.index("pv") + 1]
        nodes = int(parts[parts.index("nodes") + 1])
        if move == best:
            if held is None:
                held = nodes
        else:
            held = None
    return held


def run(args):
    engines = []
    for spec in args.engine:
        name, _, command = spec.partition("=")
        options = [o.split(":", 1)[1] for o in args.option if o.split(":", 1)[0] == name]
        engines.append((name, command, options))
    suite = read_suite(args.suite)
    limits = [args.limit] if args.limit else [f"movetime {ms}" for ms in args.movetime.split(",")]
    print(f"{len(suite)} positions of {args.suite}")
    for limit in limits:
        for name, command, options in engines:
            engine = UciEngine(command, options)
            solved, holds = 0, []
            for fen, fields in suite:
                best = fields["bm"]
                lines, played = engine.search(fen, limit)
                ok = played == best
                hold = first_hold(lines, best) if ok else None
                if ok:
                    solved += 1
                    if hold:
                        holds.append(hold)
                if args.verbose:
                    print(f"  {name} {limit}: {'solved' if ok else 'missed'} {played} (bm {best}) {hold or ''} {fen}")
            engine.close()
            median = statistics.median(holds) if holds else 0
            geomean = math.exp(sum(math.log(h) for h in holds) / len(holds)) if holds else 0
            print(f"{name:12} go {limit:14} solved {solved}/{len(suite)} ({100.0 * solved / len(suite):.0f}%)"
                  f"  nodes to hold the move: median {median:.0f}, geometric mean {geomean:.0f}")
            sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("games", nargs="+")
    m.add_argument("--out", required=True)
    m.add_argument("--fairy", default=CURRENT_FAIRY, help="Fairy-Stockfish (default: stockfish on PATH)")
    m.add_argument("--scan", default="depth 10")
    m.add_argument("--confirm", default="movetime 4000")
    m.add_argument("--gap", type=int, default=200)
    m.add_argument("--per-game", type=int, default=3)
    m.add_argument("--skip-plies", type=int, default=8)
    m.add_argument("--shallow", default="depth 4")
    f = sub.add_parser("filter")
    f.add_argument("suite")
    f.add_argument("--out", required=True)
    f.add_argument("--fairy", default=CURRENT_FAIRY, help="Fairy-Stockfish (default: stockfish on PATH)")
    f.add_argument("--shallow", default="depth 4")
    r = sub.add_parser("run")
    r.add_argument("suite")
    r.add_argument("--engine", action="append", required=True, help="NAME=COMMAND")
    r.add_argument("--option", action="append", default=[], help="NAME:OPTION=VALUE")
    r.add_argument("--movetime", default="500,2000")
    r.add_argument("--limit", help="the go command's limit in place of movetime")
    r.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    {"make": make, "filter": filter_suite, "run": run}[args.command](args)


if __name__ == "__main__":
    main()
