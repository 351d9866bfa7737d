#!/usr/bin/env bash
# Builds the command fuzzer with clang++ (libFuzzer, ASan, UBSan) into
# build/fuzz, or into the directory given as the first argument.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
cmake -S "$root/fuzz" -B "$out" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null
cmake --build "$out" -j"${JOBS:-2}"
echo "$out/command_fuzzer"
