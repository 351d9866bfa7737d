#!/usr/bin/env bash
# Plays a Knightmate match of Tarvok against another engine under
# cutechess-cli, writes the games as PGN and prints a summary: W-D-L, score,
# Elo difference with its 95% error bar, how the games ended and Tarvok's
# forfeits. Fails when Tarvok lost a game on time, by an illegal move or a
# false claim, by crashing or by a stalled connection, or left a game unfinished.
#
#   tools/match.sh [--opponent fairymax|sjaakii|fairy-stockfish|PATH] [--games N]
#                  [--tc TC | --st SECONDS] [--concurrency N] [--engine PATH]
#                  [--engine-args "ARGS"] [--proto xboard|uci]
#                  [--opponent-args "ARGS"] [--opponent-proto xboard|uci]
#                  [--skill N] [--openings FILE] [--margin MS] [--adjudicate]
#                  [--debug] [--out DIR] [--cutechess PATH]
#
#   --opponent       fairymax (default; started with address randomisation off,
#                    as it crashes on start-up otherwise), sjaakii,
#                    fairy-stockfish (UCI, variant knightmate), or the path of
#                    another xboard engine, e.g. an older build of Tarvok
#   --games N        games to play, colours alternating (default 10)
#   --tc TC          cutechess-cli time control: 40/60 (40 moves in 60 s),
#                    120+1 (2 minutes + 1 s a move), 1+0.1 ... (default 40/60)
#   --st SECONDS     a fixed time per move instead
#   --concurrency N  games played at once (default 4)
#   --engine PATH    the Tarvok binary (default build/release/tarvok of this
#                    repository, built with the release preset when missing)
#   --engine-args    extra arguments for Tarvok, e.g. "--style=strong"
#   --proto          Tarvok's protocol (default xboard)
#   --opponent-args, --opponent-proto   the same for the opponent
#   --skill N        fairy-stockfish's Skill Level (0 to 20)
#   --openings FILE  start positions (EPD or FEN lines), each played twice
#                    with the colours swapped
#   --margin MS      milliseconds an engine may overstep its clock (default 0)
#   --adjudicate     end a game as lost once both engines agree for 4 moves
#                    that a side is 10 pawns down (mates included), and as
#                    drawn from move 60 on once both scores stay within 0.1
#                    pawn for 10 moves (as tools/sprt.sh does)
#   --debug          keep every line between cutechess-cli and the engines
#                    in the log (large)
#   --out DIR        where match.pgn, cutechess.log and summary.txt go
#                    (default build/match/DATE-TIME-OPPONENT)
#   --cutechess PATH the cutechess-cli binary (default: the one on PATH)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
opponent=fairymax
games=10
tc="40/60"
st=""
concurrency=4
engine="$root/build/release/tarvok"
engine_args=""
proto=xboard
opponent_args=""
opponent_proto=""
skill=""
openings=""
margin=0
adjudicate=""
debug=""
out=""
cutechess=""

while [ $# -gt 0 ]; do
  case "$1" in
    --opponent) opponent="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --st) st="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --engine-args) engine_args="$2"; shift 2 ;;
    --proto) proto="$2"; shift 2 ;;
    --opponent-args) opponent_args="$2"; shift 2 ;;
    --opponent-proto) opponent_proto="$2"; shift 2 ;;
    --skill) skill="$2"; shift 2 ;;
    --openings) openings="$2"; shift 2 ;;
    --margin) margin="$2"; shift 2 ;;
    --adjudicate) adjudicate=1; shift ;;
    --debug) debug=1; shift ;;
    --out) out="$2"; shift 2 ;;
    --cutechess) cutechess="$2"; shift 2 ;;
    -h|--help) sed -n '2,41p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "match: unknown argument $1 (--help lists the options)" >&2; exit 2 ;;
  esac
done

fail() { echo "match: $*" >&2; exit 2; }

for number in "$games" "$concurrency" "$margin" ${skill:+"$skill"}; do
  [[ "$number" =~ ^[0-9]+$ ]] || fail "$number is not a whole number"
done
[ "$games" -ge 1 ] || fail "at least one game"
[ "$concurrency" -ge 1 ] || fail "a concurrency of at least 1"
[[ "$tc" =~ ^([0-9]+/)?[0-9]+(\.[0-9]+)?(:[0-9]+)?(\+[0-9]+(\.[0-9]+)?)?$ ]] || fail "time control $tc is not like 40/60, 120+1 or 1+0.1"
[ -z "$st" ] || [[ "$st" =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "--st takes seconds, not $st"
for p in "$proto" ${opponent_proto:+"$opponent_proto"}; do
  case "$p" in xboard|uci) ;; *) fail "the protocol is xboard or uci, not $p" ;; esac
done

if [ -z "$cutechess" ]; then cutechess="$(command -v cutechess-cli || true)"; fi
[ -n "$cutechess" ] && [ -x "$cutechess" ] || fail "no cutechess-cli (build it from github:cutechess/cutechess, target cli, and pass --cutechess PATH)"

if [ ! -x "$engine" ]; then
  [ "$engine" = "$root/build/release/tarvok" ] || fail "no engine at $engine"
  echo "match: building $engine"
  (cd "$root" && cmake --workflow --preset release >/dev/null)
fi
engine="$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")"

# --- the two engines as cutechess-cli arguments ---------------------------------
words_to_args() {  # "a b" -> arg=a arg=b
  local word
  for word in $1; do printf 'arg=%s\n' "$word"; done
}

first=(name=Tarvok "cmd=$engine" "proto=$proto" "dir=$(dirname "$engine")")
while IFS= read -r a; do [ -z "$a" ] || first+=("$a"); done < <(words_to_args "$engine_args")

case "$opponent" in
  fairymax)
    [ -x /usr/games/fairymax ] || fail "fairymax is not installed (apt-get install fairymax)"
    second=(name=Fairy-Max cmd=setarch arg=x86_64 arg=-R arg=/usr/games/fairymax "proto=${opponent_proto:-xboard}") ;;
  sjaakii)
    [ -x /usr/games/sjaakii ] || fail "sjaakii is not installed (apt-get install sjaakii)"
    second=(name=SjaakII cmd=/usr/games/sjaakii "proto=${opponent_proto:-xboard}") ;;
  fairy-stockfish)
    [ -x /usr/games/fairy-stockfish ] || fail "fairy-stockfish is not installed (apt-get install fairy-stockfish)"
    second=(name=Fairy-Stockfish cmd=/usr/games/fairy-stockfish "proto=${opponent_proto:-uci}")
    [ -z "$skill" ] || second+=("option.Skill Level=$skill") ;;
  *)
    [ -x "$opponent" ] || fail "the opponent is fairymax, sjaakii, fairy-stockfish or an engine's path, not $opponent"
    opponent="$(cd "$(dirname "$opponent")" && pwd)/$(basename "$opponent")"
    name="$(basename "$opponent")"
    [ "$name" != Tarvok ] && [ "$name" != "$(basename "$engine")" ] || name="$name-opponent"
    second=("name=$name" "cmd=$opponent" "proto=${opponent_proto:-xboard}" "dir=$(dirname "$opponent")") ;;
esac
[ -z "$skill" ] || [ "$opponent" = fairy-stockfish ] || fail "--skill is for fairy-stockfish"
while IFS= read -r a; do [ -z "$a" ] || second+=("$a"); done < <(words_to_args "$opponent_args")

if [ -n "$st" ]; then each=("st=$st"); else each=("tc=$tc"); fi
each+=("timemargin=$margin")

label="$(basename "${second[0]#name=}")"
[ -n "$out" ] || out="$root/build/match/$(date +%Y%m%d-%H%M%S)-$label-$$"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
pgn="$out/match.pgn"
log="$out/cutechess.log"
summary="$out/summary.txt"
rm -f "$pgn" "$log" "$summary"

args=(-variant knightmate
      -engine "${first[@]}"
      -engine "${second[@]}"
      -each "${each[@]}"
      -games "$games" -concurrency "$concurrency"
      -pgnout "$pgn" -recover -ratinginterval 0)
if [ -n "$openings" ]; then
  [ -f "$openings" ] || fail "no openings file $openings"
  format=epd
  args+=(-openings "file=$openings" "format=$format" order=sequential -repeat)
fi
[ -z "$adjudicate" ] || args+=(-resign movecount=4 score=1000 twosided=true
                               -draw movenumber=60 movecount=10 score=10)
[ -z "$debug" ] || args+=(-debug all)

echo "match: $games games, Tarvok ($engine${engine_args:+ $engine_args}) against ${second[0]#name=}, ${st:+st=$st}${st:-tc=$tc}, concurrency $concurrency"
echo "match: load $(cut -d' ' -f1-3 /proc/loadavg); output in $out"
status=0
"$cutechess" "${args[@]}" >"$log" 2>&1 &
cutechess_pid=$!
trap 'kill "$cutechess_pid" 2>/dev/null || true' INT TERM
# Progress: one line per finished game.
tail -n +1 -f --pid="$cutechess_pid" "$log" 2>/dev/null | grep --line-buffered '^Finished game' || true
wait "$cutechess_pid" || status=$?

summary_status=0
python3 "$root/tools/match_summary.py" "$pgn" --engine Tarvok --log "$log" --expect "$games" >"$summary" || summary_status=$?
cat "$summary"
echo "match: games in $pgn, cutechess-cli output in $log"
if [ "$status" -ne 0 ]; then
  echo "match: cutechess-cli ended with status $status; its last lines:" >&2
  tail -5 "$log" >&2
  exit 2
fi
exit "$summary_status"
