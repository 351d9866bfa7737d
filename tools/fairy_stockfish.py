"""Fairy-Stockfish (variant knightmate) as a UCI process for the Python tools:
perft divides, positions after moves, and searches.

    from fairy_stockfish import FairyStockfish, search_score
"""

import subprocess

PATH = "/usr/games/fairy-stockfish"


class UciProcess:
    """An engine process spoken to over UCI: lines sent, lines read up to a prefix."""

    def __init__(self, argv, name):
        self.name = name
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, prefix):
        """The lines up to and including the first that starts with prefix."""
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError(self.name + " stopped while waiting for " + prefix)
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.proc.kill()


class FairyStockfish(UciProcess):
    def __init__(self, path=PATH, hash_mb=None, args=()):
        super().__init__([path, *args], "fairy-stockfish")
        self.send("uci")
        self.read_until("uciok")
        self.send("setoption name UCI_Variant value knightmate")
        if hash_mb is not None:
            self.send(f"setoption name Hash value {hash_mb}")
        self.send("isready")
        self.read_until("readyok")

    def board(self, position):
        """The FEN and whether the side to move is in check, after 'position POSITION'."""
        self.send("position " + position)
        self.send("d")
        lines = self.read_until("Checkers:")
        fen = next((l[5:] for l in lines if l.startswith("Fen: ")), "")
        return fen, lines[-1][len("Checkers:"):].strip() != ""

    def divide(self, position, depth):
        """The perft count of every root move and the total, after 'position POSITION'."""
        self.send("position " + position)
        self.send(f"go perft {depth}")
        divide = {}
        lines = self.read_until("Nodes searched:")
        for line in lines[:-1]:
            move, _, count = line.partition(": ")
            if count.strip().isdigit() and not move.startswith("info"):
                divide[move.strip()] = int(count)
        return divide, int(lines[-1].split(":")[1])

    def search(self, position, limit):
        """The best move and the last score of 'go LIMIT' after 'position POSITION'."""
        self.send("position " + position)
        self.send("go " + limit)
        lines = self.read_until("bestmove")
        return lines[-1].split()[1], search_score(lines)


def search_score(lines):
    """The last score of a search's info lines: ('cp', centipawns), ('mate', moves) or None."""
    score = None
    for line in lines:
        parts = line.split()
        if "score" in parts:
            i = parts.index("score")
            score = (parts[i + 1], int(parts[i + 2]))
    return score
