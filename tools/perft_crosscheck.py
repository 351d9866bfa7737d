#!/usr/bin/env python3
"""Cross-checks tarvok-perft against Fairy-Stockfish (variant knightmate).

For every position below both engines count the legal move tree to the given
depth with a divide by root move; the divides are compared move by move. With
--write the agreed divides are stored in tests/data/perft_divides.txt, which the
test suite reads so that it needs no second engine.

    tools/perft_crosscheck.py [--perft PATH] [--stockfish PATH] [--board B] [--write] [--only NAME] [--deeper K]
    tools/perft_crosscheck.py --random N [--depth D] [--seed S] [--plies P] [--board B]

--board strong counts with the strong style's bitboard board (tarvok-perft
--board strong) instead of the classic one.

Exit status: 0 when every divide agrees, 1 on any difference (the differing
moves are printed), 2 when an engine cannot be run or rejects a position.

With --random N the fixed list is replaced by N positions from random play:
games that start from the positions of the fixed list in turn, in which both
sides pick uniformly among the legal moves that Fairy-Stockfish lists, each
game up to P plies (default 40) or its end; every position along the way is
compared at depth D (default 3, the least at which a move can change the
mover's own castling) until N have been checked. The same seed gives the same
positions.

Both engines write moves the same way: from and to square, castling as the
King's two-square move (e1g1, e8c8), a promotion with a lowercase letter
(m for the Mann, b, r, q). Fairy-Stockfish's FEN uses m for the Mann and k
for the royal King, as Tarvok's does.
"""

import argparse
import os
import random
import subprocess
import sys
import time

from fairy_stockfish import FairyStockfish

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURE = os.path.join(REPO, "tests", "data", "perft_divides.txt")

# (name, FEN, depth): K is the royal King (knight leaps), M the Mann.
POSITIONS = [
    ("start", "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", 5),
    # Castling both sides for both colours, Manns beside the Kings.
    ("castle-both-sides", "r3k2r/pppm1ppp/8/8/8/8/PPPM1PPP/R3K2R w KQkq - 0 1", 4),
    # Black Mann on a2 attacks only b1 (long castling stays legal) and the a1 rook.
    ("castle-b1-attacked", "r3k2r/8/8/8/8/8/m7/R3K2R w KQkq - 0 1", 4),
    # Manns on c2 and c7 attack c1/d1 and c8/d8: no long castling for either side.
    ("castle-mann-guards", "r3k2r/2M5/8/8/8/8/2m5/R3K2R w KQkq - 0 1", 4),
    # The black King's leaps cover f1 and h1: no short castling through f1.
    ("castle-king-leap-f1", "8/8/8/8/8/6k1/m7/R3K2R w KQ - 0 1", 5),
    # The white King covers c8 and a8, the white Mann f8, g8 and h8.
    ("castle-black-guarded", "r3k2r/6M1/1K6/8/8/8/8/8 b kq - 0 1", 5),
    # White in check from the b4 Bishop: no castling, block or leap away.
    ("castle-out-of-check", "r3k2r/ppp2ppp/2m5/8/1b6/5M2/PPP2PPP/R3K2R w KQkq - 0 1", 5),
    ("kiwipete-knightmate", "r3k2r/p1ppqpb1/bm2pmp1/3PM3/1p2P3/2M2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4),
    # En passant with the two pawns between a King and a Rook on the rank.
    ("ep-rank-pin", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5),
    ("ep-rank-pin-now", "8/8/8/K2pP2r/8/8/3R2p1/7k w - d6 0 1", 5),
    # d7-d5 has given check: taking en passant escapes it and checks the e7 King.
    ("ep-escape-and-check", "r7/4k3/8/2PpP3/4K3/8/8/7R w - d6 0 1", 5),
    # Promotions with and without capture for both sides.
    ("promotions", "r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R w - - 0 1", 4),
    # Kings and Manns next to each other.
    ("kings-and-manns", "8/8/3m4/4k3/2MK4/8/8/8 w - - 0 1", 5),
    # Pins on a diagonal and a file for White, on a diagonal for Black.
    ("pins", "6k1/4qm2/8/8/1bB5/4R3/3M4/4K3 w - - 0 1", 4),
    # Middle games reached by random play; Manns on b1/b8 block long castling,
    # and the last one has an en-passant capture on f6.
    ("middle-game-1", "rm2k1mr/1ppb2pp/8/pP1pp3/2B1Pp1q/b4P2/2PP1MPP/RMBQKR2 w Qkq - 2 10", 4),
    ("middle-game-2", "rm1qkbmr/1bp2p2/1p2p3/p2p2pp/4P1PP/P1PM4/1P1P1P2/R1BQKBMR w KQ - 0 12", 4),
    ("middle-game-3", "rm3bmr/2pq2pp/3kp3/pB1p4/1P2pP2/2P4Q/PM1P2PP/R1B1K1MR b KQ - 0 11", 4),
    ("middle-game-4", "rmb1kr2/p3p2p/2p3mb/1p2Pp2/6pP/PB1q4/1P1P1PPR/RMBQK3 w Qq f6 0 15", 4),
    # A second Rook on the a- or h-file moves; only the corner Rook carries the right.
    ("second-rook-a-file", "4k3/8/1R6/8/4P3/r4p1R/R1q5/R3K3 w Q - 2 3", 3),
    ("second-rooks-h-file", "4k2r/7R/M6R/5RB1/8/2Q5/1B6/3MK2R w Kk - 0 1", 3),
    ("second-rooks-black", "4k2r/B7/1qr5/2p4r/B2q4/1b6/b7/2R1K3 b k - 0 1", 3),
    # 214 legal moves for White, the most of any position here.
    ("crowded-queens", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBMM1KB1 w - - 0 1", 2),
]



def tarvok_divide(perft, fen, depth, board="classic"):
    command = [perft] + (["--board", board] if board != "classic" else []) + [str(depth), fen]
    out = subprocess.run(command, capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError("tarvok-perft rejected %r: %s" % (fen, out.stderr.strip()))
    divide, total, seconds = {}, None, 0.0
    for line in out.stdout.splitlines():
        if line.startswith("Nodes: "):
            total = int(line[7:])
        elif line.startswith("Time: "):
            seconds = float(line.split()[1])
        elif ": " in line and not line.startswith("Nodes per second"):
            move, count = line.split(": ", 1)
            if move in divide:
                raise RuntimeError("tarvok-perft lists %s twice for %r" % (move, fen))
            divide[move] = int(count)
    if total is None:
        raise RuntimeError("no Nodes line from tarvok-perft for %r" % fen)
    return divide, total, seconds


def same_setup(fen, seen):
    """Placement, side to move and castling rights as Fairy-Stockfish read them."""
    return fen.split()[:3] == seen.split()[:3]


def find_perft():
    for sub in ("release", "h2"):
        path = os.path.join(REPO, "build", sub, "tarvok-perft")
        if os.path.exists(path):
            return path
    return os.path.join(REPO, "build", "release", "tarvok-perft")


def write_fixture(results):
    lines = [
        "# Perft divides of Knightmate positions, agreed by tarvok-perft and Fairy-Stockfish.",
        "# Regenerate with tools/perft_crosscheck.py --write.",
        "# A record: 'fen: FEN', 'depth: N', one 'move: count' line per root move, 'nodes: total'.",
        "",
    ]
    for name, fen, depth, divide, total in results:
        lines.append("# " + name)
        lines.append("fen: " + fen)
        lines.append("depth: %d" % depth)
        for move in sorted(divide):
            lines.append("%s: %d" % (move, divide[move]))
        lines.append("nodes: %d" % total)
        lines.append("")
    os.makedirs(os.path.dirname(FIXTURE), exist_ok=True)
    with open(FIXTURE, "w") as out:
        out.write("\n".join(lines))


def fen_after(sf, fen, move):
    after, _ = sf.board("fen %s moves %s" % (fen, move))
    if not after:
        raise RuntimeError("fairy-stockfish gave no FEN after %s from %r" % (move, fen))
    return after


def start_fairy_stockfish(args):
    """Fairy-Stockfish ready to compare with args.perft, or None after saying why not."""
    if not os.access(args.perft, os.X_OK):
        print("cannot run %s: build tarvok-perft first or pass --perft" % args.perft)
        return None
    try:
        return FairyStockfish(args.stockfish)
    except OSError as error:
        print("cannot start %s: %s" % (args.stockfish, error))
        return None


def print_differences(ours, our_total, theirs, their_total):
    print("  totals: tarvok %d, fairy-stockfish %d" % (our_total, their_total))
    for move in sorted(m for m in set(ours) | set(theirs) if ours.get(m) != theirs.get(m)):
        print("  %-6s tarvok %-10s fairy-stockfish %s"
              % (move, ours.get(move, "missing"), theirs.get(move, "missing")))


def random_positions(sf, count, plies, seed):
    """FENs of positions met in random games, `count` of them."""
    rng = random.Random(seed)
    game = 0
    while count > 0:
        fen = POSITIONS[game % len(POSITIONS)][1]
        game += 1
        for _ in range(plies):
            moves, _ = sf.divide("fen " + fen, 1)
            if not moves:
                break
            fen = fen_after(sf, fen, rng.choice(sorted(moves)))
            yield fen
            count -= 1
            if count == 0:
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--perft", default=find_perft(), help="tarvok-perft binary")
    parser.add_argument("--stockfish", default="/usr/games/fairy-stockfish", help="fairy-stockfish binary")
    parser.add_argument("--board", choices=("classic", "strong"), default="classic",
                        help="the board tarvok-perft counts with")
    parser.add_argument("--write", action="store_true", help="regenerate " + os.path.relpath(FIXTURE, REPO))
    parser.add_argument("--only", help="check only the position of this name")
    parser.add_argument("--deeper", type=int, default=0, metavar="K",
                        help="search K plies deeper than the fixture depths (not with --write)")
    parser.add_argument("--random", type=int, default=0, metavar="N",
                        help="check N positions from random play instead of the fixed list")
    parser.add_argument("--depth", type=int, default=3, help="perft depth of the random positions")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random games")
    parser.add_argument("--plies", type=int, default=40, help="longest random game")
    args = parser.parse_args()

    if args.random:
        if args.write or args.only or args.deeper:
            print("--random goes with neither --write, --only nor --deeper")
            return 2
        return check_random(args)

    positions = [p for p in POSITIONS if args.only in (None, p[0])]
    if not positions:
        print("no position named %s" % args.only)
        return 2
    if args.write and (args.only or args.deeper):
        print("--write needs every position at its own depth")
        return 2
    sf = start_fairy_stockfish(args)
    if sf is None:
        return 2

    failures, results = 0, []
    grand_total, tarvok_seconds = 0, 0.0
    try:
        for name, fen, depth in positions:
            depth += args.deeper
            seen, _ = sf.board("fen " + fen)
            if not same_setup(fen, seen):
                print("%s: Fairy-Stockfish read the FEN as %r" % (name, seen))
                return 2
            start = time.time()
            theirs, their_total = sf.divide("fen " + fen, depth)
            sf_seconds = time.time() - start
            ours, our_total, seconds = tarvok_divide(args.perft, fen, depth, args.board)
            tarvok_seconds += seconds
            grand_total += our_total
            agree = ours == theirs and our_total == their_total
            print("%-22s depth %d  %2d moves  %10d nodes  tarvok %.2f s  fairy-stockfish %.2f s  %s"
                  % (name, depth, len(ours), our_total, seconds, sf_seconds, "ok" if agree else "DIFFERENT"))
            if not agree:
                failures += 1
                print("  fen: " + fen)
                print_differences(ours, our_total, theirs, their_total)
            results.append((name, fen, depth, ours, our_total))
    except RuntimeError as error:
        print(error)
        return 2
    finally:
        sf.close()

    print("%d positions, %d nodes in all, tarvok %.2f s; %d differ"
          % (len(positions), grand_total, tarvok_seconds, failures))
    if failures:
        return 1
    if args.write:
        write_fixture(results)
        print("wrote " + os.path.relpath(FIXTURE, REPO))
    return 0


def check_random(args):
    sf = start_fairy_stockfish(args)
    if sf is None:
        return 2
    checked, failures, nodes = 0, 0, 0
    try:
        for fen in random_positions(sf, args.random, args.plies, args.seed):
            theirs, their_total = sf.divide("fen " + fen, args.depth)
            ours, our_total, _ = tarvok_divide(args.perft, fen, args.depth, args.board)
            checked += 1
            nodes += our_total
            if ours != theirs or our_total != their_total:
                failures += 1
                print("DIFFERENT at depth %d: %s" % (args.depth, fen))
                print_differences(ours, our_total, theirs, their_total)
    except RuntimeError as error:
        print(error)
        return 2
    finally:
        sf.close()
    print("%d random positions (seed %d, depth %d), %d nodes in all; %d differ"
          % (checked, args.seed, args.depth, nodes, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
