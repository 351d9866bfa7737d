#!/usr/bin/env bash
# Fuzzes the command interpreter and the game loop for SECONDS (default 600)
# with WORKERS parallel processes (default 4):
#   fuzz/run.sh 600 6
# Builds the fuzzer first (fuzz/build.sh). New inputs collect in
# build/fuzz/corpus (the seeds in fuzz/corpus stay untouched); crashes, hangs
# and failed checks land in build/fuzz/artifacts. A finding is kept by copying
# it into tests/data/fuzz_regressions/, which the test suite replays.
set -euo pipefail
seconds="${1:-600}"
workers="${2:-4}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${FUZZ_OUT:-$root/build/fuzz}")"
"$root/fuzz/build.sh" "$out" >/dev/null
mkdir -p "$out/corpus" "$out/artifacts"
cd "$out"
exec ./command_fuzzer \
  -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=4096 \
  -dict="$root/fuzz/dict" -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 \
  "$out/corpus" "$root/fuzz/corpus"
