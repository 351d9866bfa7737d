#!/usr/bin/env bash
# Data generation and matches as many independent jobs, run through GNU
# parallel: on this machine by default, or on several machines over ssh.
#
#   tools/run_jobs.sh datagen --out DIR --jobs N [--minutes M | --positions P]
#                     [--nodes N] [--seed S] [--datagen PATH] [--hosts FILE]
#   tools/run_jobs.sh match --out DIR --jobs N --games G --first "CMD" --second "CMD"
#                     [--tc TC] [--openings FILE] [--seed S] [--cutechess PATH]
#                     [--hosts FILE] [--each "NAME=VALUE ..."] [--extra "CUTECHESS ARGS"]
#
# datagen: N runs of tarvok-datagen, run i with seed S + i writing
#   DIR/data-<seed>.bin (its progress in DIR/data-<seed>.log); tools/train.cpp
#   takes the files as they are, so the runs need no merging.
# match: the G games cut into N pieces of game pairs (each opening with both
#   colours), piece i starting at opening i * pairs-per-piece + 1 of the
#   book, each piece a cutechess-cli run writing
#   DIR/piece-<i>.pgn; then DIR/match.pgn holds all of them and the summary of
#   tools/match_summary.py is printed. "CMD" is the engine's command line
#   (the program, then its arguments, e.g. "tarvok --style=strong").
#   --each adds settings for both engines to cutechess-cli's one -each (for
#   example "option.Threads=4 option.Hash=64"); --extra adds other
#   cutechess-cli arguments, but not a second -each, which cutechess-cli
#   would take in place of the first and so lose the clock.
#
# --hosts FILE  GNU parallel's ssh login file (one "[ncpus/]user@host" per
#   line, ":" for this machine). Without it every job runs here, at most
#   --jobs at once. On other machines a job runs in the same directory as
#   here: the repository, the binaries, cutechess-cli and DIR must be at the
#   same paths there (a file system shared by the machines).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
fail() { echo "run_jobs.sh: $*" >&2; exit 2; }

[ $# -ge 1 ] || fail "usage: tools/run_jobs.sh datagen|match --out DIR --jobs N ..."
mode="$1"; shift
out="" jobs="" minutes="" positions="" nodes=6000 seed=1 hosts=""
datagen="$root/build/release/tarvok-datagen"
games="" first="" second="" tc="10+0.1" openings="$root/tools/openings.epd"
cutechess="$(command -v cutechess-cli || true)" each="" extra=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || fail "$1 needs a value"
  case "$1" in
    --out) out="$2" ;;
    --jobs) jobs="$2" ;;
    --minutes) minutes="$2" ;;
    --positions) positions="$2" ;;
    --nodes) nodes="$2" ;;
    --seed) seed="$2" ;;
    --datagen) datagen="$2" ;;
    --hosts) hosts="$2" ;;
    --games) games="$2" ;;
    --first) first="$2" ;;
    --second) second="$2" ;;
    --tc) tc="$2" ;;
    --openings) openings="$2" ;;
    --cutechess) cutechess="$2" ;;
    --each) each="$2" ;;
    --extra) extra="$2" ;;
    *) fail "unknown argument $1" ;;
  esac
  shift 2
done
command -v parallel >/dev/null || fail "needs GNU parallel (Debian: apt-get install parallel)"
[ -n "$out" ] || fail "--out DIR is required"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || fail "--jobs must be a whole number of at least 1"
[[ "$seed" =~ ^[0-9]+$ ]] || fail "--seed must be a whole number"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# Where the jobs run: here only, or the machines of the login file.
where=(--jobs "$jobs")
if [ -n "$hosts" ]; then
  [ -f "$hosts" ] || fail "no hosts file $hosts"
  where=(--sshloginfile "$hosts" --workdir . --jobs "$jobs")
fi

case "$mode" in
datagen)
  [ -x "$datagen" ] || fail "no tarvok-datagen at $datagen (build the release preset, or pass --datagen PATH)"
  limit=()
  if [ -n "$minutes" ]; then limit+=(--minutes "$minutes"); fi
  if [ -n "$positions" ]; then limit+=(--positions "$positions"); fi
  [ ${#limit[@]} -gt 0 ] || fail "give --minutes M or --positions P, or the runs never end"
  seq "$seed" $((seed + jobs - 1)) |
    parallel "${where[@]}" --halt now,fail=1 \
      "$datagen" --out "$out/data-{}.bin" --seed {} --nodes "$nodes" "${limit[@]}" "2>$out/data-{}.log"
  cat "$out"/data-*.bin | wc -c | awk '{ printf "%d positions in %s\n", $1 / 36, "'"$out"'" }'
  ;;
match)
  [[ "$games" =~ ^[1-9][0-9]*$ ]] || fail "--games must be a whole number of at least 1"
  [ -n "$first" ] && [ -n "$second" ] || fail "--first and --second give the two engines' commands"
  [ -n "$cutechess" ] && [ -x "$cutechess" ] || fail "no cutechess-cli on PATH (or pass --cutechess PATH)"
  [ -f "$openings" ] || fail "no openings file $openings"
  [[ " $extra " != *" -each "* ]] || fail "--extra may not hold -each: give its settings with --each"
  pairs=$(((games + 1) / 2))
  per_piece=$(((pairs + jobs - 1) / jobs))
  engine() {  # name "command line" -> cutechess-cli -engine arguments, one a line
    read -r -a words <<<"$2"
    printf 'name=%s\ncmd=%s\nproto=uci\n' "$1" "${words[0]}"
    for word in "${words[@]:1}"; do printf 'arg=%s\n' "$word"; done
  }
  mapfile -t a < <(engine first "$first")
  mapfile -t b < <(engine second "$second")
  pieces=$(((pairs + per_piece - 1) / per_piece))
  seq 0 $((pieces - 1)) |
    parallel "${where[@]}" --halt now,fail=1 \
      "$cutechess" -variant knightmate -each tc="$tc" $each -engine "${a[@]}" -engine "${b[@]}" \
      -openings "file=$openings" format=epd order=sequential "start=\$(( {} * $per_piece + 1 ))" -repeat \
      -rounds "\$(( ($pairs - {} * $per_piece) < $per_piece ? ($pairs - {} * $per_piece) : $per_piece ))" \
      -games 2 -srand "$seed" -pgnout "$out/piece-{}.pgn" $extra "> $out/piece-{}.log 2>&1"
  cat "$out"/piece-*.pgn >"$out/match.pgn"
  python3 "$root/tools/match_summary.py" "$out/match.pgn" --engine first
  ;;
*) fail "the first argument is datagen or match, not $mode" ;;
esac
