#!/usr/bin/env python3
"""Fits the ratings of the strength-limit levels to match results.

Reads lines "LEVEL OPPONENT WINS DRAWS LOSSES" (W-D-L from the limited
engine's side; '#' starts a comment) from standard input; LEVEL may have a
fraction (a UCI_Elo setting plays the level its table gives). OPPONENT is
fairymax (rated --anchor, 2000 unless told, the anchor of the scale),
sjaakii (rated by the fit) or another level's number. The rating is taken as
linear in the level between the knots (the measured levels) and flat outside
them. Prints the fitted rating of each knot and of Sjaak II, the maximum of
the likelihood under the logistic Elo model, each with its 95% error bar
(1.96 standard errors, from the curvature of the likelihood) twice: with
every other rating free (the error of the whole scale at that point) and with
the others held at their fitted values (the error of that setting's own
games), and the games that bear on each knot.

    printf '8 fairymax 1 0 15\\n10 fairymax 5 0 11\\n...' | tools/strength_fit.py --knots 4 8 10 12 14 16
"""
import argparse
import math
import sys


def solve(matrix, vector):
    """Solves matrix x = vector by Gaussian elimination with pivoting."""
    n = len(vector)
    a = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        if abs(a[col][col]) < 1e-300:
            raise ZeroDivisionError("singular")
        for r in range(n):
            if r != col:
                f = a[r][col] / a[col][col]
                for c in range(col, n + 1):
                    a[r][c] -= f * a[col][c]
    return [a[i][n] / a[i][i] for i in range(n)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--knots", type=float, nargs="+", default=[4, 8, 10, 12, 14, 16])
    parser.add_argument("--anchor", type=float, default=2000, help="Fairy-Max's rating")
    args = parser.parse_args()
    knots = args.knots
    data = []
    for line in sys.stdin:
        words = line.split("#")[0].split()
        if len(words) != 5:
            continue
        level, opponent, wins, draws, losses = float(words[0]), words[1], *map(int, words[2:])
        data.append((level, opponent, wins + draws / 2, wins + draws + losses))
    if not data:
        sys.exit("no results read")

    def weights(level):
        """The knots' shares in the rating of `level`."""
        w = [0.0] * len(knots)
        if level <= knots[0]:
            w[0] = 1.0
        elif level >= knots[-1]:
            w[-1] = 1.0
        else:
            for i in range(1, len(knots)):
                if level <= knots[i]:
                    a, b = knots[i - 1], knots[i]
                    w[i - 1], w[i] = (b - level) / (b - a), (level - a) / (b - a)
                    break
        return w

    def rating(params, level):
        return sum(wi * p for wi, p in zip(weights(level), params))

    def opponent_rating(p, opponent):
        if opponent == "fairymax":
            return args.anchor
        if opponent == "sjaakii":
            return p[-1]
        return rating(p[:-1], float(opponent))

    def likelihood_cost(p):
        params = p[:-1]
        total = 0.0
        for level, opponent, points, games in data:
            expected = 1 / (1 + 10 ** ((opponent_rating(p, opponent) - rating(params, level)) / 400))
            expected = min(max(expected, 1e-9), 1 - 1e-9)
            total -= points * math.log(expected) + (games - points) * math.log(1 - expected)
        return total

    def cost(p):
        params = p[:-1]
        total = likelihood_cost(p)
        # Ratings that fall with the level are unlikely: a gentle push back.
        for i in range(1, len(params)):
            if params[i] < params[i - 1]:
                total += (params[i - 1] - params[i]) ** 2 / 100
        return total

    p = [1000.0 + 100 * k for k in knots] + [2200.0]
    step = 64.0
    while step >= 0.25:
        improved = True
        while improved:
            improved = False
            for i in range(len(p)):
                for delta in (step, -step):
                    q = p[:]
                    q[i] += delta
                    if cost(q) < cost(p):
                        p, improved = q, True
        step /= 2

    # The error bars: the inverse of the likelihood's curvature at its maximum.
    h = 2.0
    n = len(p)
    hessian = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(n):
            def at(di, dj):
                q = p[:]
                q[i] += di
                q[j] += dj
                return likelihood_cost(q)
            hessian[i][j] = (at(h, h) - at(h, -h) - at(-h, h) + at(-h, -h)) / (4 * h * h)
    own_errors = [1.96 / math.sqrt(hessian[i][i]) if hessian[i][i] > 0 else float("inf") for i in range(n)]
    errors = []
    for i in range(n):
        try:
            unit = [1.0 if r == i else 0.0 for r in range(n)]
            variance = solve(hessian, unit)[i]
            errors.append(1.96 * math.sqrt(variance) if variance > 0 else float("inf"))
        except ZeroDivisionError:
            errors.append(float("inf"))

    for i, (k, r) in enumerate(zip(knots, p[:-1])):
        games = sum(g for level, opponent, _, g in data
                    if weights(level)[i] > 0 or (opponent not in ("fairymax", "sjaakii")
                                                 and weights(float(opponent))[i] > 0))
        print(f"level {k:g}: {r:.0f} ± {errors[i]:.0f} (own games ± {own_errors[i]:.0f}; {games} games)")
    print(f"sjaakii: {p[-1]:.0f} ± {errors[-1]:.0f} (own games ± {own_errors[-1]:.0f})")


if __name__ == "__main__":
    main()
