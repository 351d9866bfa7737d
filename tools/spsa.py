#!/usr/bin/env python3
"""SPSA tuning of the strong search's parameters under cutechess-cli.

Each step draws a random sign for every parameter, plays one game pair (one
opening, both colours) of theta + c*sign against theta - c*sign, and moves
theta by a/c * (wins - losses of the plus side) * sign. The gains follow the
usual schedule: c_k = c / (k+1)^0.101, a_k = a / (A+k+1)^0.602 with A a tenth of
the planned pairs; c is set so that the perturbation reaches `c_end` at the
last planned pair and a so that a_end = r_end * c_end^2. Several pairs run at
once (--concurrency), each from the theta of its start, as fishtest does.

The engine is a tuning build (cmake -DTARVOK_TUNE=ON), which takes the
parameters as engine options of the same names. The parameters are the
engine's own: after its options it names each one in an `info string tunable
NAME step STEP` line (STEP is the perturbation at the last planned pair), and
the option's default and range are the start and the bounds. --list shows
them and stops:

  cmake -S . -B build/tune -DCMAKE_BUILD_TYPE=Release -DTARVOK_TUNE=ON \\
        -DTARVOK_TESTS=OFF -DTARVOK_BENCH=OFF
  cmake --build build/tune --target tarvok -j4
  tools/spsa.py --engine build/tune/tarvok --list
  tools/spsa.py --engine build/tune/tarvok --pairs 1000 --until 23:30 \\
        --concurrency 5 --out build/spsa

Every finished pair is one line of OUT/spsa.log (tab-separated: pair, time,
result, then theta after the update); OUT/theta.txt holds the latest theta as
NAME=VALUE lines, and --resume OUT/spsa.log goes on from the log's last line.
All games go to OUT/games.pgn; a game lost by time, an illegal move or a crash
is counted and reported. Standard library only.
"""

import argparse
import datetime
import os
import random
import re
import subprocess
import sys
import tempfile
import threading

ALPHA = 0.602
GAMMA = 0.101
FAULTS = ("time forfeit", "illegal move", "abandoned", "stalled connection", "unterminated")


def parse_args():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="a tuning build of tarvok")
    parser.add_argument("--args", default="--style=strong", help="the engine's arguments")
    parser.add_argument("--tc", default="4+0.04", help="cutechess-cli time control")
    parser.add_argument("--pairs", type=int, default=1000, help="planned game pairs (sets the gain schedule)")
    parser.add_argument("--until", help="stop starting pairs at this UTC time (HH:MM)")
    parser.add_argument("--concurrency", type=int, default=5, help="pairs played at once")
    parser.add_argument("--r-end", type=float, default=0.02, help="a_end / c_end^2")
    parser.add_argument("--openings", default=os.path.join(root, "tools", "openings.epd"))
    parser.add_argument("--cutechess", default="cutechess-cli")
    parser.add_argument("--out", default=os.path.join(root, "build", "spsa"))
    parser.add_argument("--resume", help="a spsa.log to go on from")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--list", action="store_true", help="show the engine's parameters and stop")
    args = parser.parse_args()
    if args.pairs < 1 or args.concurrency < 1:
        parser.error("--pairs and --concurrency are at least 1")
    if not os.access(args.engine, os.X_OK):
        parser.error(f"{args.engine} is not an executable")
    if not args.list and not os.path.isfile(args.openings):
        parser.error(f"no openings file {args.openings}")
    if args.until and not re.fullmatch(r"\d{1,2}:\d{2}", args.until):
        parser.error("--until is HH:MM (UTC)")
    return args


def engine_parameters(engine):
    """The engine's tunable parameters in its order: (name, default, min, max, step)."""
    try:
        output = subprocess.run([engine], input="uci\nquit\n", capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.TimeoutExpired) as error:
        sys.exit(f"spsa: {engine} did not answer uci: {error}")
    spins = {}
    for match in re.finditer(r"^option name (\S+) type spin default (-?\d+) min (-?\d+) max (-?\d+)$", output, re.M):
        spins[match.group(1)] = tuple(int(v) for v in match.groups()[1:])
    parameters = []
    for match in re.finditer(r"^info string tunable (\S+) step (\d+)$", output, re.M):
        name, step = match.group(1), int(match.group(2))
        if name not in spins:
            sys.exit(f"spsa: {engine} names {name} as tunable but has no spin option of that name")
        parameters.append((name, *spins[name], step))
    if not parameters:
        sys.exit(f"spsa: {engine} names no tunable parameters (is it a tuning build?)")
    return parameters


def stop_time(until):
    if not until:
        return None
    now = datetime.datetime.now(datetime.timezone.utc)
    hours, minutes = map(int, until.split(":"))
    stop = now.replace(hour=hours, minute=minutes, second=0, microsecond=0)
    if stop <= now:
        stop += datetime.timedelta(days=1)
    return stop


class Tuner:
    def __init__(self, args, parameters):
        self.args = args
        self.names = [p[0] for p in parameters]
        self.start = [p[1] for p in parameters]
        self.theta = [float(v) for v in self.start]
        self.low = [p[2] for p in parameters]
        self.high = [p[3] for p in parameters]
        n = args.pairs
        self.big_a = 0.1 * n
        self.c = [p[4] * n ** GAMMA for p in parameters]
        self.a = [args.r_end * p[4] ** 2 * (self.big_a + n) ** ALPHA for p in parameters]
        self.started = 0  # pairs handed out
        self.done = 0
        self.score = [0, 0, 0]  # plus side's wins, draws, losses
        self.faults = 0
        self.lock = threading.Lock()
        self.random = random.Random(args.seed)
        self.openings = sum(1 for line in open(args.openings) if line.strip())
        os.makedirs(args.out, exist_ok=True)
        self.log_path = os.path.join(args.out, "spsa.log")
        if args.resume:
            self.resume(args.resume)
        elif not os.path.exists(self.log_path):
            with open(self.log_path, "w") as log:
                log.write("\t".join(["pair", "utc", "result"] + self.names) + "\n")
        self.pgn_path = os.path.join(args.out, "games.pgn")

    def resume(self, path):
        rows = [line.rstrip("\n").split("\t") for line in open(path) if line.strip()]
        header, last = rows[0], rows[-1]
        if header[3:] != self.names:
            sys.exit(f"spsa: {path} tunes other parameters")
        if len(rows) > 1:
            self.started = self.done = int(last[0])
            self.theta = [float(v) for v in last[3:]]
        if os.path.abspath(path) != os.path.abspath(self.log_path):
            with open(self.log_path, "w") as log:
                log.write("\t".join(header) + "\n")

    def clamp(self, i, value):
        return min(self.high[i], max(self.low[i], value))

    def next_pair(self):
        """The pair's number, signs, perturbations and the two engines' values; None when done."""
        with self.lock:
            if self.started >= self.args.pairs:
                return None
            k = self.started
            self.started += 1
            signs = [self.random.choice((-1, 1)) for _ in self.names]
            ck = [c / (k + 1) ** GAMMA for c in self.c]
            plus = [round(self.clamp(i, self.theta[i] + ck[i] * signs[i])) for i in range(len(signs))]
            minus = [round(self.clamp(i, self.theta[i] - ck[i] * signs[i])) for i in range(len(signs))]
            opening = self.random.randrange(self.openings)
            return k, signs, ck, plus, minus, opening

    def play(self, plus, minus, opening):
        """Plays the pair; returns (wins, draws, losses) of the plus side, the PGN and its faults."""
        def engine(name, values):
            words = [f"name={name}", f"cmd={os.path.abspath(self.args.engine)}", "proto=uci"]
            words += [f"arg={word}" for word in self.args.args.split()]
            words += [f"option.{n}={v}" for n, v in zip(self.names, values)]
            return ["-engine"] + words

        with tempfile.TemporaryDirectory() as scratch:
            pgn = os.path.join(scratch, "pair.pgn")
            command = ([self.args.cutechess, "-variant", "knightmate"] + engine("plus", plus) +
                       engine("minus", minus) +
                       ["-each", f"tc={self.args.tc}",
                        "-openings", f"file={self.args.openings}", "format=epd", "order=sequential",
                        f"start={opening + 1}", "-repeat", "-games", "2", "-rounds", "1",
                        "-resign", "movecount=4", "score=1000", "twosided=true",
                        "-draw", "movenumber=60", "movecount=10", "score=10",
                        "-pgnout", pgn, "-recover"])
            output = subprocess.run(command, capture_output=True, text=True).stdout
            games = open(pgn).read() if os.path.exists(pgn) else ""
        match = None
        for match in re.finditer(r"Score of plus vs minus: (\d+) - (\d+) - (\d+)", output):
            pass
        if not match:
            raise RuntimeError("cutechess-cli gave no score:\n" + output[-2000:])
        wins, losses, draws = map(int, match.groups())
        faults = sum(games.count(f'[Termination "{f}"]') for f in FAULTS)
        return (wins, draws, losses), games, faults

    def finish(self, k, signs, ck, outcome, games, faults):
        wins, draws, losses = outcome
        result = wins - losses
        with self.lock:
            for i in range(len(signs)):
                ak = self.a[i] / (self.big_a + k + 1) ** ALPHA
                self.theta[i] = self.clamp(i, self.theta[i] + ak / ck[i] * result * signs[i])
            self.done += 1
            self.score = [s + o for s, o in zip(self.score, outcome)]
            self.faults += faults
            utc = datetime.datetime.now(datetime.timezone.utc).strftime("%H:%M:%S")
            with open(self.log_path, "a") as log:
                log.write("\t".join([str(self.done), utc, str(result)] +
                                    [f"{t:.2f}" for t in self.theta]) + "\n")
            with open(self.pgn_path, "a") as pgn:
                pgn.write(games)
            with open(os.path.join(self.args.out, "theta.txt"), "w") as out:
                out.writelines(f"{n}={round(t)}\n" for n, t in zip(self.names, self.theta))
            if self.done % 10 == 0 or faults:
                w, d, l = self.score
                print(f"spsa: {utc} pair {self.done}: plus W-D-L {w}-{d}-{l}, faults {self.faults}; " +
                      " ".join(f"{n}={t:.1f}" for n, t in zip(self.names, self.theta)), flush=True)

    def worker(self, stop):
        while True:
            if stop and datetime.datetime.now(datetime.timezone.utc) >= stop:
                return
            pair = self.next_pair()
            if pair is None:
                return
            k, signs, ck, plus, minus, opening = pair
            try:
                outcome, games, faults = self.play(plus, minus, opening)
            except (RuntimeError, OSError) as error:
                print(f"spsa: pair {k + 1} failed: {error}", file=sys.stderr, flush=True)
                with self.lock:
                    self.faults += 1
                continue
            self.finish(k, signs, ck, outcome, games, faults)


def main():
    args = parse_args()
    parameters = engine_parameters(args.engine)
    if args.list:
        for name, default, low, high, step in parameters:
            print(f"{name}: {default} in [{low}, {high}], step {step}")
        return 0
    tuner = Tuner(args, parameters)
    stop = stop_time(args.until)
    print(f"spsa: {len(tuner.names)} parameters, {args.pairs} pairs planned at tc {args.tc}, "
          f"concurrency {args.concurrency}, r_end {args.r_end}" + (f", until {args.until} UTC" if stop else ""),
          flush=True)
    workers = [threading.Thread(target=tuner.worker, args=(stop,)) for _ in range(args.concurrency)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    w, d, l = tuner.score
    print(f"spsa: {tuner.done} pairs, plus side W-D-L {w}-{d}-{l}, faults {tuner.faults}")
    for name, start, theta in zip(tuner.names, tuner.start, tuner.theta):
        print(f"  {name}: {start} -> {round(theta)} ({theta:.2f})")
    return 1 if tuner.faults else 0


if __name__ == "__main__":
    sys.exit(main())
