#!/usr/bin/env bash
# bench_compare.sh [--rounds N] OLD_BUILD_DIR NEW_BUILD_DIR [tarvok-bench options...]
#
# Runs OLD_BUILD_DIR/tarvok-bench and NEW_BUILD_DIR/tarvok-bench interleaved (old, new,
# old, new, ... for N rounds, default 2) and prints, for every row, the best figure of
# each build over the rounds and the ratio new/old. Speeds (nodes/s) are better when the
# ratio is above 1, times and memory when it is below 1. Search rows also say whether
# the two builds found the same move, score and node counts: a pure speed-up keeps them.
# Further options go to both benchmarks (for example --quick); the fairy-stockfish
# comparison is left out, since it is the same program for both builds.
set -euo pipefail

usage() {
  echo "usage: $0 [--rounds N] OLD_BUILD_DIR NEW_BUILD_DIR [tarvok-bench options...]" >&2
  exit 2
}

rounds=2
if [[ ${1:-} == --rounds ]]; then
  [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
  rounds=$2
  shift 2
fi
[[ $# -ge 2 ]] || usage
old_dir=$1
new_dir=$2
shift 2
for dir in "$old_dir" "$new_dir"; do
  if [[ ! -x $dir/tarvok-bench ]]; then
    echo "$0: no tarvok-bench in $dir (build it: cmake --build $dir --target tarvok-bench)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((round = 1; round <= rounds; ++round)); do
  for side in old new; do
    if [[ $side == old ]]; then dir=$old_dir; else dir=$new_dir; fi
    echo "round $round/$rounds: $side ($dir)" >&2
    # A failing run (an engine that shows no prompt, a search without a move) still has its figures.
    "$dir/tarvok-bench" --csv --no-fairy "$@" 2>/dev/null > "$work/$side.$round.csv" || true
    if [[ $(wc -l < "$work/$side.$round.csv") -le 1 ]]; then
      echo "$0: $dir/tarvok-bench printed no figures" >&2
      exit 1
    fi
  done
done

awk -F, -v old_label="$old_dir" -v new_label="$new_dir" -v rounds="$rounds" '
  FNR == 1 { side = FILENAME ~ /\/old\.[0-9]+\.csv$/ ? "old" : "new"; next }
  {
    row = $1; metric = $2; value = $3
    if (!(row in seen)) { seen[row] = 1; order[++rows] = row }
    key = side SUBSEP row SUBSEP metric
    if (metric == "nps") {
      if (!(key in best) || value + 0 > best[key] + 0) best[key] = value
    } else if (metric == "seconds" || metric == "ms" || metric == "maxrss_kib") {
      if (!(key in best) || value + 0 < best[key] + 0) best[key] = value
    } else {
      # Results: the same in every round of one build, since the seed is fixed.
      if ((key in best) && best[key] != value) unstable[row] = 1
      best[key] = value
    }
  }
  function ratio(a, b) { return a + 0 > 0 ? sprintf("%.3f", b / a) : "-" }
  function line(row, metric, unit, note,    o, n) {
    o = best["old" SUBSEP row SUBSEP metric]; n = best["new" SUBSEP row SUBSEP metric]
    if (o == "" && n == "") return
    printf "%-22s %-11s %14s %14s %8s  %s\n", row, unit, o == "" ? "-" : o, n == "" ? "-" : n, (o == "" || n == "") ? "-" : ratio(o, n), note
  }
  END {
    printf "old: %s\nnew: %s\nbest of %d interleaved rounds each\n\n", old_label, new_label, rounds
    printf "%-22s %-11s %14s %14s %8s  %s\n", "row", "figure", "old", "new", "new/old", ""
    for (i = 1; i <= rows; ++i) {
      row = order[i]
      if (row ~ /^perft /) {
        note = best["old" SUBSEP row SUBSEP "nodes"] == best["new" SUBSEP row SUBSEP "nodes"] ? "" : "NODE COUNTS DIFFER"
        line(row, "nps", "nodes/s", note)
      } else if (row ~ /^search /) {
        differ = ""
        split("move score nodes tt_hits", fields, " ")
        for (f = 1; f <= 4; ++f)
          if (best["old" SUBSEP row SUBSEP fields[f]] != best["new" SUBSEP row SUBSEP fields[f]])
            differ = differ (differ == "" ? "" : ",") fields[f]
        note = differ == "" ? "same result" : "differs: " differ
        if (differ != "") note = note " (old " best["old" SUBSEP row SUBSEP "move"] " " best["old" SUBSEP row SUBSEP "score"] \
          ", new " best["new" SUBSEP row SUBSEP "move"] " " best["new" SUBSEP row SUBSEP "score"] ")"
        if (row in unstable) note = note "; NOT REPEATABLE"
        line(row, "seconds", "seconds", note)
        line(row, "nps", "nodes/s", "")
        for (s = 1; s <= 2; ++s) {
          which = s == 1 ? "old" : "new"
          total[which] += best[which SUBSEP row SUBSEP "seconds"]
        }
        searched = 1
      } else if (row == "startup") {
        line(row, "ms", "ms", "median start-up to prompt")
      } else if (row == "memory") {
        line(row, "maxrss_kib", "KiB", "engine peak RSS")
      }
    }
    if (searched)
      printf "%-22s %-11s %14.3f %14.3f %8s\n", "search total", "seconds", total["old"], total["new"], ratio(total["old"], total["new"])
  }
' "$work"/old.*.csv "$work"/new.*.csv
