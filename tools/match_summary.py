#!/usr/bin/env python3
"""Summarises a cutechess-cli PGN file from one engine's point of view.

    tools/match_summary.py GAMES.PGN [--engine NAME] [--log CUTECHESS.LOG] [--expect N]

Prints the engine's wins, draws and losses, its score, the Elo difference
with its 95% error bar, how the games ended (cutechess-cli's termination
reasons) and the faults of the engine: time forfeits, illegal moves, crashes
or disconnections, stalled connections, false claims and unfinished games.
With --log, the warnings cutechess-cli printed are counted and listed too;
with --expect, fewer finished games than N is a fault.
Exits 1 when the engine has any fault, 2 when the file holds no game of it.
"""

import argparse
import math
import re
import sys
from collections import Counter

RESULTS = ("1-0", "0-1", "1/2-1/2", "*")

# How a game ended, from the PGN Termination tag and cutechess-cli's result
# text (the last comment of the game).
REASONS = (
    "checkmate", "stalemate", "repetition", "50-move", "insufficient material",
    "resignation", "agreement", "adjudication", "time forfeit", "illegal move",
    "false claim", "disconnect/crash", "stall", "unfinished", "other",
)
# Reasons that are a fault of the side that lost the game by them.
FAULTS = ("time forfeit", "illegal move", "false claim", "disconnect/crash", "stall")


def parse_games(text):
    """Yields (tags, movetext) for each game of a PGN text."""
    tags, moves = {}, []
    for line in text.splitlines():
        tag = re.match(r'^\[(\w+) "(.*)"\]\s*$', line)
        if tag:
            if moves and tags:
                yield tags, " ".join(moves)
                tags, moves = {}, []
            tags[tag.group(1)] = tag.group(2)
        elif line.strip():
            moves.append(line.strip())
    if tags:
        yield tags, " ".join(moves)


def result_text(movetext):
    """cutechess-cli's description of the result: the last comment, after the
    engine's evaluation if the last move carries one."""
    comments = re.findall(r"\{([^}]*)\}", movetext)
    if not comments:
        return ""
    last = comments[-1].strip()
    evaluated = re.match(r"^[+-]?(M?\d+(\.\d+)?)/\d+ [\d.]+s, (.*)$", last)
    return evaluated.group(3) if evaluated else last


def reason_of(termination, text):
    termination = termination.lower()
    lowered = text.lower()
    if termination == "time forfeit":
        return "time forfeit"
    if termination == "illegal move":
        return "illegal move"
    if termination == "abandoned":
        return "disconnect/crash"
    if termination == "stalled connection":
        return "stall"
    if termination == "unterminated":
        return "unfinished"
    if termination == "adjudication":
        if "invalid result claim" in lowered or "claims illegal" in lowered:
            return "false claim"
        return "adjudication"
    for needle, reason in (("mates", "checkmate"), ("stalemate", "stalemate"),
                           ("repetition", "repetition"), ("fifty moves", "50-move"),
                           ("insufficient", "insufficient material"),
                           ("resigns", "resignation"), ("agreement", "agreement")):
        if needle in lowered:
            return reason
    return "other"


def elo(score):
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_with_error(wins, draws, losses):
    """Elo difference and its 95% error bar from the score and its spread,
    or None where the score is 0 or 1 (the difference is unbounded) or the
    bar would reach past a score of 0 or 1 (see elo_bound)."""
    games = wins + draws + losses
    if games == 0:
        return None
    score = (wins + 0.5 * draws) / games
    if score <= 0.0 or score >= 1.0:
        return None
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    margin = 1.959964 * math.sqrt(variance / games)
    if score - margin <= 0.0 or score + margin >= 1.0:
        return None
    return elo(score), (elo(score + margin) - elo(score - margin)) / 2.0


def elo_bound(wins, draws, losses):
    """For a score near 0 or 1: the Elo difference of the score (None at 0
    or 1) and the 95% bound on the side away from it, from the Wilson
    interval of the score."""
    games = wins + draws + losses
    score = (wins + 0.5 * draws) / games
    z = 1.959964
    centre = (score + z * z / (2 * games)) / (1 + z * z / games)
    half = z * math.sqrt(score * (1 - score) / games + z * z / (4 * games * games)) / (1 + z * z / games)
    point = elo(score) if 0.0 < score < 1.0 else None
    if score >= 0.5:
        return point, "at least", elo(centre - half)
    return point, "at most", elo(centre + half)


def summarise(pgn_text, engine, log_text=None, expected=None):
    """Returns (report lines, number of faults by the engine, games played)."""
    wins = draws = losses = 0
    colour = {"White": [0, 0, 0], "Black": [0, 0, 0]}
    reasons = Counter()
    faults = Counter()
    opponent_faults = Counter()
    opponents = set()
    plies = []
    fault_games = []
    for number, (tags, movetext) in enumerate(parse_games(pgn_text), 1):
        white, black = tags.get("White", ""), tags.get("Black", "")
        if engine not in (white, black):
            continue
        side = "White" if white == engine else "Black"
        opponents.add(black if side == "White" else white)
        result = tags.get("Result", "*")
        text = result_text(movetext)
        reason = reason_of(tags.get("Termination", ""), text)
        reasons[reason] += 1
        if tags.get("PlyCount", "").isdigit():
            plies.append(int(tags["PlyCount"]))
        if result == "1/2-1/2":
            draws += 1
            colour[side][1] += 1
        elif result in ("1-0", "0-1"):
            won = (result == "1-0") == (side == "White")
            if won:
                wins += 1
                colour[side][0] += 1
                if reason in FAULTS:
                    opponent_faults[reason] += 1
            else:
                losses += 1
                colour[side][2] += 1
                if reason in FAULTS:
                    faults[reason] += 1
                    fault_games.append(f"game {number} ({white} - {black}): {result} {{{text}}}")
        if reason == "unfinished" or result == "*":
            faults["unfinished"] += 1
            fault_games.append(f"game {number} ({white} - {black}): {result} {{{text}}}")
        elif result == "1/2-1/2" and reason in FAULTS:
            # A draw by a fault (for instance a crash with no winning material left).
            faults[reason] += 1
            fault_games.append(f"game {number} ({white} - {black}): {result} {{{text}}}")

    games = wins + draws + losses
    lines = []
    if games == 0:
        return [f"no finished game of {engine}"], 0, 0
    score = (wins + 0.5 * draws) / games
    lines.append(f"{engine} vs {', '.join(sorted(opponents))}: {games} games")
    lines.append(f"  W-D-L {wins}-{draws}-{losses}, score {wins + 0.5 * draws:g}/{games} ({100 * score:.1f}%)")
    for side in ("White", "Black"):
        w, d, l = colour[side]
        if w + d + l:
            lines.append(f"  as {side}: {w}-{d}-{l}")
    rating = elo_with_error(wins, draws, losses) if games else None
    if rating:
        lines.append(f"  Elo difference {round(rating[0]) + 0:+d} +/- {round(rating[1])} (95%)")
    elif games:
        point, side, bound = elo_bound(wins, draws, losses)
        shown = f"{round(point) + 0:+d}" if point is not None else "unbounded"
        lines.append(f"  Elo difference {shown}, {side} {round(bound) + 0:+d} (95%)")
    if plies:
        lines.append(f"  game length: {min(plies)} to {max(plies)} plies, mean {sum(plies) / len(plies):.0f}")
    lines.append("  how the games ended: " + ", ".join(f"{reason} {reasons[reason]}" for reason in REASONS if reasons[reason]))
    lines.append(f"  {engine} forfeits: time {faults['time forfeit']}, illegal moves {faults['illegal move']}, "
                 f"crashes/disconnects {faults['disconnect/crash']}, stalls {faults['stall']}, "
                 f"false claims {faults['false claim']}, unfinished games {faults['unfinished']}")
    if opponent_faults:
        lines.append("  opponent forfeits: " + ", ".join(f"{r} {n}" for r, n in opponent_faults.items()))
    if expected is not None and games < expected:
        faults["missing games"] += 1
        fault_games.append(f"only {games} of {expected} games finished")
    lines.extend("  fault: " + game for game in fault_games)
    if log_text is not None:
        warnings = [line.strip() for line in log_text.splitlines() if line.startswith("Warning")]
        lines.append(f"  cutechess-cli warnings: {len(warnings)}")
        lines.extend("    " + warning for warning in warnings[:20])
    return lines, sum(faults.values()), games


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pgn")
    parser.add_argument("--engine", default="Tarvok", help="the engine's name in the PGN (default Tarvok)")
    parser.add_argument("--log", help="cutechess-cli's output, for its warnings")
    parser.add_argument("--expect", type=int, help="the number of games the match should have played")
    args = parser.parse_args()
    try:
        with open(args.pgn, encoding="utf-8", errors="replace") as handle:
            pgn_text = handle.read()
    except OSError as error:
        print(f"match_summary: {error}", file=sys.stderr)
        return 2
    log_text = None
    if args.log:
        try:
            with open(args.log, encoding="utf-8", errors="replace") as handle:
                log_text = handle.read()
        except OSError as error:
            print(f"match_summary: {error}", file=sys.stderr)
            return 2
    lines, fault_count, games = summarise(pgn_text, args.engine, log_text, args.expect)
    print("\n".join(lines))
    if games == 0:
        return 2
    return 1 if fault_count else 0


if __name__ == "__main__":
    sys.exit(main())
