#!/usr/bin/env python3
"""Replays a command-fuzzer input through the real engine binary.

    fuzz/replay.py build/fuzz/artifacts/timeout-... [--engine build/release/tarvok]

The input is read as the fuzzer reads it (see tests/support/command_harness.h):
byte 0 picks the options, byte 1 the style and the front end (bit 6 strong,
bit 7 UCI), the rest is standard input, cut into pieces at 0x01 bytes. The
pieces are written with a pause between them, so that each arrives while the
engine is searching, and standard input is closed after the last one. The
engine has no fixed seed and none of the harness's depth and time caps: an
input that hangs the harness but ends here was slow only under the harness's
limits, or depends on the seed.

Prints the options, the exit status (or that the engine still ran when the
time was up), the time taken and the last lines of output.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

SEGMENT_MARK = b"\x01"


def options_of(mode: int, second: int) -> list[str]:
    options = []
    if second & 64:
        options.append("--style=strong")
    if mode & 2:
        options.append("-d")
    if mode & 4:
        options.append("-pW")
    if mode & 8:
        options.append("-x")
    high = mode >> 4
    options += {15: ["-pC"], 14: ["-pC", "-pS"], 13: ["-pS"], 12: ["-r"], 11: ["-S"], 10: ["-s"],
                9: ["-t1"], 8: ["-t1"]}.get(high, [])
    return options


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("input")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--engine", default=os.path.join(root, "build", "release", "tarvok"))
    parser.add_argument("--pause", type=float, default=0.5, help="seconds between pieces (default 0.5)")
    parser.add_argument("--wait", type=float, default=30.0,
                        help="seconds to wait for the engine after the last piece (default 30)")
    parser.add_argument("--tail", type=int, default=8, help="lines of output to show (default 8)")
    parser.add_argument("--out", help="file for the engine's output (default: a new temporary file)")
    args = parser.parse_args()

    data = open(args.input, "rb").read()
    mode = data[0] if len(data) > 0 else 0
    second = data[1] if len(data) > 1 else 0
    options = options_of(mode, second)
    prefix = b"uci\n" if second & 128 else b"xboard\n" if mode & 1 else b""
    pieces = (prefix + data[2:]).split(SEGMENT_MARK)
    print("options:", " ".join(options) or "(none)", "| front end:",
          "uci" if second & 128 else "xboard" if mode & 1 else "console", "| pieces:", len(pieces))

    out_path = args.out or tempfile.mkstemp(prefix="tarvok-replay-", suffix=".out")[1]
    start = time.monotonic()
    with open(out_path, "wb") as out:
        engine = subprocess.Popen([args.engine, *options], stdin=subprocess.PIPE, stdout=out,
                                  stderr=subprocess.STDOUT)
        try:
            for i, piece in enumerate(pieces):
                if i > 0:
                    time.sleep(args.pause)
                if engine.poll() is not None:
                    break
                engine.stdin.write(piece)
                engine.stdin.flush()
            engine.stdin.close()
        except BrokenPipeError:
            pass
        try:
            status = engine.wait(timeout=args.wait)
            verdict = f"exit status {status}" + (" (killed by signal %d)" % -status if status < 0 else "")
        except subprocess.TimeoutExpired:
            engine.kill()
            engine.wait()
            verdict = f"STILL RUNNING {args.wait:.0f} s after the last piece (killed)"
    print(f"{verdict}; {time.monotonic() - start:.2f} s; output in {out_path}")
    lines = open(out_path, "rb").read().decode("latin-1").splitlines()
    for line in lines[-args.tail:]:
        print("  |", line[:160])
    return 0 if verdict.startswith("exit status 0") else 1


if __name__ == "__main__":
    sys.exit(main())
