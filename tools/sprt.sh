#!/usr/bin/env bash
# A sequential probability ratio test of one build of Tarvok's strong style
# against another under cutechess-cli: builds both sides (two git refs of this
# repository, or takes two binaries), plays game pairs on the openings of
# tools/openings.epd until the test accepts one hypothesis or the rounds run
# out, and prints W-D-L, the Elo difference with its 95% error bar and the
# log-likelihood ratio. Exits 1 when a game ended in a fault (illegal move,
# time forfeit, crash, stall, unfinished game).
#
#   tools/sprt.sh --new REF|PATH [--base REF|PATH] [--elo0 E0] [--elo1 E1]
#                 [--alpha A] [--beta B] [--tc TC] [--rounds N]
#                 [--concurrency N] [--openings FILE] [--args "ARGS"]
#                 [--new-options "NAME=VALUE ..."]
#                 [--margin MS] [--no-adjudication] [--out DIR]
#                 [--cutechess PATH]
#
#   --new, --base    a git ref (commit, branch, tag) of this repository, built
#                    in build/sprt/COMMIT (reused when already built), or the
#                    path of a Tarvok binary; --base defaults to --new's first
#                    parent (REF~1)
#   --elo0, --elo1   the SPRT bounds in Elo (default 0 and 5; a simplification
#                    uses -5 and 0)
#   --alpha, --beta  error rates (default 0.05 each)
#   --tc TC          cutechess-cli time control (default 8+0.08)
#   --rounds N       game pairs at most (default 2000); each opening is played
#                    with both colours
#   --concurrency N  games played at once (default 5)
#   --args "ARGS"    arguments of both engines (default "--style=strong")
#   --new-options "NAME=VALUE ..."  engine options of the new side only (a
#                    tuning build's parameters: the same binary on both sides
#                    with tuned values on one; or EvalFile=PATH, a network
#                    file to test without rebuilding)
#   --margin MS      milliseconds an engine may overstep its clock (default 0)
#   --no-adjudication  play every game out; by default a game ends as lost
#                    once both engines agree for 4 moves that a side is 10
#                    pawns down (mates included), and as drawn from move 60
#                    on once both scores stay within 0.1 pawn for 10 moves
#   --out DIR        where sprt.pgn, cutechess.log and result.txt go
#                    (default build/sprt/runs/DATE-TIME-NEW-BASE)
#   --cutechess PATH the cutechess-cli binary (default: the one on PATH)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
new=""
base=""
elo0=0
elo1=5
alpha=0.05
beta=0.05
tc="8+0.08"
rounds=2000
concurrency=5
openings="$root/tools/openings.epd"
engine_args="--style=strong"
new_options=""
margin=0
adjudication=1
out=""
cutechess=""

while [ $# -gt 0 ]; do
  case "$1" in
    --new) new="$2"; shift 2 ;;
    --base) base="$2"; shift 2 ;;
    --elo0) elo0="$2"; shift 2 ;;
    --elo1) elo1="$2"; shift 2 ;;
    --alpha) alpha="$2"; shift 2 ;;
    --beta) beta="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --openings) openings="$2"; shift 2 ;;
    --args) engine_args="$2"; shift 2 ;;
    --new-options) new_options="$2"; shift 2 ;;
    --margin) margin="$2"; shift 2 ;;
    --no-adjudication) adjudication=""; shift ;;
    --out) out="$2"; shift 2 ;;
    --cutechess) cutechess="$2"; shift 2 ;;
    -h|--help) sed -n '2,39p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "sprt: unknown argument $1 (--help lists the options)" >&2; exit 2 ;;
  esac
done

fail() { echo "sprt: $*" >&2; exit 2; }

[ -n "$new" ] || fail "--new names the build under test"
for number in "$rounds" "$concurrency" "$margin"; do
  [[ "$number" =~ ^[0-9]+$ ]] || fail "$number is not a whole number"
done
[ "$rounds" -ge 1 ] && [ "$concurrency" -ge 1 ] || fail "at least one round and a concurrency of at least 1"
for value in "$elo0" "$elo1" "$alpha" "$beta"; do
  [[ "$value" =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || fail "$value is not a number"
done
awk -v a="$elo0" -v b="$elo1" 'BEGIN { exit !(a < b) }' || fail "elo0 must be below elo1"
[[ "$tc" =~ ^([0-9]+/)?[0-9]+(\.[0-9]+)?(:[0-9]+)?(\+[0-9]+(\.[0-9]+)?)?$ ]] || fail "time control $tc is not like 8+0.08 or 40/60"
[ -f "$openings" ] || fail "no openings file $openings"

if [ -z "$cutechess" ]; then cutechess="$(command -v cutechess-cli || true)"; fi
[ -n "$cutechess" ] && [ -x "$cutechess" ] || fail "no cutechess-cli on PATH (build it from github:cutechess/cutechess, target cli, and pass --cutechess PATH)"

# --- the two binaries ---------------------------------------------------------------
# A ref is exported with git archive into build/sprt/COMMIT/src and built there
# (release, engine only); the binary is kept for later tests of the same commit.
build_ref() {
  local ref="$1" commit dir
  commit="$(git -C "$root" rev-parse --verify --quiet "$ref^{commit}")" || fail "$ref is neither a binary nor a git ref"
  dir="$root/build/sprt/$commit"
  if [ ! -x "$dir/bin/tarvok" ]; then
    echo "sprt: building $ref (${commit:0:10}) in $dir" >&2
    rm -rf "$dir/src" "$dir/build"
    mkdir -p "$dir/src" "$dir/bin"
    git -C "$root" archive "$commit" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DTARVOK_TESTS=OFF -DTARVOK_BENCH=OFF >"$dir/build.log" 2>&1 ||
      fail "configuring $ref failed (see $dir/build.log)"
    cmake --build "$dir/build" --target tarvok -j2 >>"$dir/build.log" 2>&1 || fail "building $ref failed (see $dir/build.log)"
    cp "$dir/build/tarvok" "$dir/bin/tarvok"
    rm -rf "$dir/src" "$dir/build"
  fi
  echo "$dir/bin/tarvok"
}

resolve() {  # a binary's absolute path, or the built ref's
  if [ -f "$1" ] && [ -x "$1" ]; then echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  else build_ref "$1"; fi
}

label_of() {  # a short name for the PGN: the commit's abbreviation or the binary's name
  if [ -f "$1" ] && [ -x "$1" ]; then basename "$1"; else git -C "$root" rev-parse --short "$1^{commit}"; fi
}

[ -n "$base" ] || base="$new~1"
new_bin="$(resolve "$new")"
base_bin="$(resolve "$base")"
new_name="new-$(label_of "$new")"
base_name="base-$(label_of "$base")"

[ -n "$out" ] || out="$root/build/sprt/runs/$(date +%Y%m%d-%H%M%S)-$new_name-$base_name"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
pgn="$out/sprt.pgn"
log="$out/cutechess.log"
result="$out/result.txt"
rm -f "$pgn" "$log" "$result"

engine() {  # name binary [options] -> cutechess-cli -engine arguments
  printf '%s\n' "name=$1" "cmd=$2" proto=xboard "dir=$(dirname "$2")"
  local word
  for word in $engine_args; do printf 'arg=%s\n' "$word"; done
  for word in ${3:-}; do printf 'option.%s\n' "$word"; done
}
for word in $new_options; do
  [[ "$word" =~ ^[A-Za-z_][A-Za-z0-9_]*=[^[:space:]]+$ ]] || fail "$word is not NAME=VALUE"
done
mapfile -t first < <(engine "$new_name" "$new_bin" "$new_options")
mapfile -t second < <(engine "$base_name" "$base_bin")

args=(-variant knightmate
      -engine "${first[@]}"
      -engine "${second[@]}"
      -each "tc=$tc" "timemargin=$margin"
      -openings "file=$openings" format=epd order=random -repeat
      -sprt "elo0=$elo0" "elo1=$elo1" "alpha=$alpha" "beta=$beta"
      -games 2 -rounds "$rounds" -concurrency "$concurrency"
      -pgnout "$pgn" -recover -ratinginterval 10)
[ -z "$adjudication" ] || args+=(-resign movecount=4 score=1000 twosided=true
                                 -draw movenumber=60 movecount=10 score=10)

echo "sprt: $new_name ($new_bin${new_options:+, options $new_options}) against $base_name ($base_bin)"
echo "sprt: tc=$tc${adjudication:+ (adjudicated)}, SPRT elo0=$elo0 elo1=$elo1 alpha=$alpha beta=$beta, at most $rounds game pairs, concurrency $concurrency"
echo "sprt: load $(cut -d' ' -f1-3 /proc/loadavg); output in $out"
status=0
"$cutechess" "${args[@]}" >"$log" 2>&1 &
cutechess_pid=$!
trap 'kill "$cutechess_pid" 2>/dev/null || true' INT TERM
# Progress: the running score and the LLR every ten games.
tail -n +1 -f --pid="$cutechess_pid" "$log" 2>/dev/null | grep --line-buffered -E '^(Score of|SPRT:)' || true
wait "$cutechess_pid" || status=$?

# The result from cutechess-cli's last report, and the faults from the PGN.
{
  echo "new:  $new ($new_bin)${new_options:+ options $new_options}"
  echo "base: $base ($base_bin)"
  echo "tc=$tc elo0=$elo0 elo1=$elo1 alpha=$alpha beta=$beta"
  score_line="$(grep '^Score of' "$log" | tail -1)"
  # "Score of A vs B: W - L - D  [ratio] N"
  read -r wins losses draws games < <(echo "$score_line" |
    sed -E 's/.*: ([0-9]+) - ([0-9]+) - ([0-9]+) +\[[^]]*\] +([0-9]+).*/\1 \2 \3 \4/')
  echo "games $games: W-D-L $wins-$draws-$losses (new's view)"
  grep '^Elo difference' "$log" | tail -1
  llr_line="$(grep '^SPRT:' "$log" | tail -1)"
  echo "$llr_line"
  verdict="$(echo "$llr_line" | grep -oE 'H[01] was accepted' || true)"
  case "$verdict" in
    "H1 was accepted") echo "verdict: H1 accepted (the new build is stronger by the bounds)" ;;
    "H0 was accepted") echo "verdict: H0 accepted (no gain of elo1)" ;;
    *) echo "verdict: no decision after $games games" ;;
  esac
  echo "terminations:"
  grep -o '\[Termination "[^"]*"\]' "$pgn" 2>/dev/null | sort | uniq -c || true
  grep -oE '\{[^}]*(illegal|disconnect|stall|crash|time)[^}]*\}' "$pgn" 2>/dev/null | sort | uniq -c || true
} >"$result"
cat "$result"
echo "sprt: games in $pgn, cutechess-cli output in $log"
if [ "$status" -ne 0 ]; then
  echo "sprt: cutechess-cli ended with status $status; its last lines:" >&2
  tail -5 "$log" >&2
  exit 2
fi
# When the test reaches a bound, cutechess-cli ends the games still running as
# unterminated: only then are they no fault.
faults='time forfeit|illegal move|abandoned|stalled connection'
grep -q 'H[01] was accepted' "$result" || faults="$faults|unterminated"
if grep -qE "\[Termination \"($faults)\"\]" "$pgn"; then
  echo "sprt: a game ended in a fault (see the terminations above)" >&2
  exit 1
fi
exit 0
