#!/usr/bin/env python3
"""Fits the win/draw/loss model of UCI_ShowWDL to the engine's own games.

Reads PGN files as cutechess-cli writes them, with the engine's score in the
comment of every move ({+0.35/12 0.5s}, from the mover's side, in pawns), and
takes every scored move of the players whose name matches --player (every
player unless told), with the game's result from the mover's side. Mate scores,
book moves and moves before --from-ply are left out, and so are scores beyond
--largest centipawns (the game is decided long before).

The model (as Stockfish's, without its dependence on the material):

    win  = 1 / (1 + exp((centre - score) / scale))
    loss = 1 / (1 + exp((centre + score) / scale))
    draw = 1 - win - loss

Prints the centre and scale that give the games the highest likelihood, the
moves and games they came from, and a table of the model against the games'
own shares by score.

    tools/wdl_fit.py --player 'tarvok|new|base' games.pgn more.pgn
"""
import argparse
import math
import re
import sys
from collections import Counter

RESULTS = {"1-0": (1.0, 0.0), "0-1": (0.0, 1.0), "1/2-1/2": (0.5, 0.5)}
SCORE = re.compile(r"^\{([+-]?\d+\.\d+)/\d+")


def games(path):
    """(white, black, result, movetext) of every game in the file."""
    tags, moves = {}, []
    with open(path, encoding="utf-8", errors="replace") as pgn:
        for line in pgn:
            line = line.rstrip("\n")
            if line.startswith("["):
                if moves:
                    yield tags, " ".join(moves)
                    tags, moves = {}, []
                match = re.match(r'\[(\w+) "(.*)"\]', line)
                if match:
                    tags[match.group(1)] = match.group(2)
            elif line.strip():
                moves.append(line)
    if moves:
        yield tags, " ".join(moves)


def scored_moves(movetext):
    """(ply, centipawns) of every move whose comment holds a score."""
    ply = 0
    for token in re.finditer(r"\{[^}]*\}|\S+", movetext):
        text = token.group(0)
        if text.startswith("{"):
            match = SCORE.match(text)
            if match and ply > 0:
                yield ply, round(float(match.group(1)) * 100)
        elif not re.match(r"^\d+\.+$", text) and text not in RESULTS and text != "*":
            ply += 1


def log_likelihood(bins, centre, scale):
    total = 0.0
    for score, (wins, draws, losses) in bins.items():
        win = 1 / (1 + math.exp((centre - score) / scale))
        loss = 1 / (1 + math.exp((centre + score) / scale))
        draw = max(1 - win - loss, 1e-12)
        total += wins * math.log(max(win, 1e-12)) + draws * math.log(draw) + losses * math.log(max(loss, 1e-12))
    return total


def fit(bins):
    """The centre and scale of the highest likelihood, by a grid made finer three times."""
    best = (0.0, 100.0)
    step = 50.0
    low_centre, high_centre, low_scale, high_scale = 0.0, 600.0, 10.0, 600.0
    for _ in range(4):
        candidates = [(c, s) for c in frange(low_centre, high_centre, step) for s in frange(low_scale, high_scale, step)]
        best = max(candidates, key=lambda p: log_likelihood(bins, *p))
        low_centre, high_centre = max(best[0] - step, 0.0), best[0] + step
        low_scale, high_scale = max(best[1] - step, 1.0), best[1] + step
        step /= 5
    return best


def frange(low, high, step):
    value = low
    while value <= high + 1e-9:
        yield value
        value += step


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pgn", nargs="+")
    parser.add_argument("--player", default="", help="regular expression for the players whose scores count")
    parser.add_argument("--from-ply", type=int, default=1, help="the first ply (of the game's moves) that counts")
    parser.add_argument("--largest", type=int, default=1000, help="scores beyond this many centipawns are left out")
    args = parser.parse_args()
    player = re.compile(args.player)

    bins = {}
    game_count = move_count = 0
    for path in args.pgn:
        for tags, movetext in games(path):
            result = RESULTS.get(tags.get("Result", "*"))
            if result is None:
                continue
            game_count += 1
            black_first = tags.get("FEN", " w ").split()[1] == "b"
            for ply, score in scored_moves(movetext):
                if ply < args.from_ply or abs(score) > args.largest:
                    continue
                white = (ply % 2 == 1) != black_first
                name = tags.get("White" if white else "Black", "")
                if not player.search(name):
                    continue
                points = result[0] if white else result[1]
                entry = bins.setdefault(score, [0, 0, 0])
                entry[0 if points == 1.0 else 1 if points == 0.5 else 2] += 1
                move_count += 1
    if move_count == 0:
        sys.exit("wdl_fit.py: no scored moves in the games")
    centre, scale = fit(bins)
    print(f"games {game_count}, scored moves {move_count}")
    print(f"centre {centre:.1f} scale {scale:.1f} (log-likelihood per move "
          f"{log_likelihood(bins, centre, scale) / move_count:.4f})")
    print("score      games: win draw loss      model: win draw loss")
    buckets = Counter()
    outcomes = {}
    for score, counts in bins.items():
        bucket = max(-400, min(400, round(score / 100) * 100))
        buckets[bucket] += sum(counts)
        total = outcomes.setdefault(bucket, [0, 0, 0])
        for i in range(3):
            total[i] += counts[i]
    for bucket in sorted(buckets):
        w, d, l = outcomes[bucket]
        n = w + d + l
        win = 1 / (1 + math.exp((centre - bucket) / scale))
        loss = 1 / (1 + math.exp((centre + bucket) / scale))
        print(f"{bucket:+5d} {n:6d}  {w / n:5.2f} {d / n:5.2f} {l / n:5.2f}      "
              f"{win:5.2f} {1 - win - loss:5.2f} {loss:5.2f}")


if __name__ == "__main__":
    main()
