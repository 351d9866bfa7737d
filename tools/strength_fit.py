#!/usr/bin/env python3
"""Fits the ratings of the strength-limit levels to match results.

Reads lines "LEVEL OPPONENT WINS DRAWS LOSSES" (W-D-L from the limited
engine's side) from standard input; OPPONENT is fairymax (rated 2000, the
anchor of the scale), sjaakii (rated by the fit) or another level's number.
The rating is taken as linear in the level between the knots (the measured
levels); prints the fitted rating of each knot and of Sjaak II, the maximum
of the likelihood under the logistic Elo model.

    printf '8 fairymax 1 0 15\\n10 fairymax 5 0 11\\n...' | tools/strength_fit.py --knots 4 8 10 12 14 16
"""
import argparse
import math
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--knots", type=float, nargs="+", default=[4, 8, 10, 12, 14, 16])
    args = parser.parse_args()
    knots = args.knots
    data = []
    for line in sys.stdin:
        words = line.split()
        if len(words) != 5 or words[0].startswith("#"):
            continue
        level, opponent, wins, draws, losses = float(words[0]), words[1], *map(int, words[2:])
        data.append((level, opponent, wins + draws / 2, wins + draws + losses))

    def rating(params, level):
        if level <= knots[0]:
            return params[0]
        for i in range(1, len(knots)):
            if level <= knots[i]:
                a, b = knots[i - 1], knots[i]
                return params[i - 1] + (params[i] - params[i - 1]) * (level - a) / (b - a)
        return params[-1]

    def cost(p):
        params, sjaak = p[:-1], p[-1]
        total = 0.0
        for level, opponent, points, games in data:
            if opponent == "fairymax":
                other = 2000
            elif opponent == "sjaakii":
                other = sjaak
            else:
                other = rating(params, float(opponent))
            expected = 1 / (1 + 10 ** ((other - rating(params, level)) / 400))
            expected = min(max(expected, 1e-6), 1 - 1e-6)
            total -= points * math.log(expected) + (games - points) * math.log(1 - expected)
        # Ratings that fall with the level are unlikely: a gentle push back.
        for i in range(1, len(params)):
            if params[i] < params[i - 1]:
                total += (params[i - 1] - params[i]) ** 2 / 100
        return total

    p = [1000 + 100 * k for k in knots] + [2200]
    step = 64
    while step >= 1:
        improved = True
        while improved:
            improved = False
            for i in range(len(p)):
                for delta in (step, -step):
                    q = p[:]
                    q[i] += delta
                    if cost(q) < cost(p):
                        p, improved = q, True
        step //= 2
    for k, r in zip(knots, p[:-1]):
        print(f"level {k:g}: {r:.0f}")
    print(f"sjaakii: {p[-1]:.0f}")


if __name__ == "__main__":
    main()
