#!/usr/bin/env bash
# Plays a short Knightmate match of Tarvok against Fairy-Max (or Sjaak II)
# through the real xboard, headless under Xvfb, and checks xboard's debug log
# and the PGN of the games. Fails on an illegal or rejected move, a false claim, a protocol error
# line, an engine that exits unexpectedly, a game left unfinished, or a time
# forfeit by Tarvok.
#
#   tools/xboard_match.sh [--games N] [--tc MINUTES] [--mps MOVES] [--st SECONDS]
#                         [--positions [FILE]] [--opponent fairymax|sjaakii]
#                         [--engine PATH] [--engine-args "ARGS"] [--ponder] [--out DIR]
#
#   --games N        games to play (default 4; with --positions twice the
#                    number of positions, each played with both colours)
#   --tc, --mps      time control: MOVES moves in MINUTES minutes (default 40 in 1)
#   --st SECONDS     a fixed time per move instead of a time control
#   --positions      start the games from the set-up positions in FILE
#                    (default tools/xboard_positions.fen); xboard sends them
#                    with setboard
#   --opponent       fairymax (default) or sjaakii (the default with
#                    --positions: Fairy-Max takes set-up positions through
#                    xboard's edit command, and the Knightmate start position
#                    sent that way made it exit)
#   --engine PATH    the engine to test (default build/release/tarvok, built
#                    with the release preset when missing)
#   --engine-args    arguments for the engine, e.g. "--style=strong"
#   --ponder         both engines think on the opponent's time (xboard sends hard)
#   --out DIR        where the PGN, the debug log and the summary go
#                    (default build/xboard-match)
#
# Installs xboard, xvfb and the opponent with apt-get when they are missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
games=""
tc=1
mps=40
st=""
positions=""
opponent=""
engine="$root/build/release/tarvok"
engine_args=""
ponder=""
out="$root/build/xboard-match"

while [ $# -gt 0 ]; do
  case "$1" in
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --mps) mps="$2"; shift 2 ;;
    --st) st="$2"; shift 2 ;;
    --positions)
      if [ $# -gt 1 ] && [ "${2#--}" = "$2" ]; then positions="$2"; shift 2
      else positions="$root/tools/xboard_positions.fen"; shift; fi ;;
    --opponent) opponent="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --engine-args) engine_args="$2"; shift 2 ;;
    --ponder) ponder=-ponder; shift ;;
    --out) out="$2"; shift 2 ;;
    -h|--help) sed -n '2,31p' "$0"; exit 0 ;;
    *) echo "xboard_match: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ -z "$opponent" ]; then
  if [ -n "$positions" ]; then opponent=sjaakii; else opponent=fairymax; fi
fi
case "$opponent" in
  fairymax|sjaakii) ;;
  *) echo "xboard_match: the opponent is fairymax or sjaakii, not $opponent" >&2; exit 2 ;;
esac

for number in "$games" "$tc" "$mps" "$st"; do
  if [ -n "$number" ] && ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "xboard_match: $number is not a whole number" >&2; exit 2
  fi
done

# --- what the match needs ---------------------------------------------------
export PATH="$PATH:/usr/games"
need=()
command -v xboard >/dev/null || need+=(xboard)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v "$opponent" >/dev/null || need+=("$opponent")
if [ ${#need[@]} -gt 0 ]; then
  echo "xboard_match: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if [ ! -x "$engine" ]; then
  echo "xboard_match: building $engine"
  (cd "$root" && cmake --workflow --preset release)
fi
engine="$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")"

if [ -n "$positions" ]; then
  [ -f "$positions" ] || { echo "xboard_match: no position file $positions" >&2; exit 2; }
  count=$(grep -c '/' "$positions")
  [ -n "$games" ] || games=$((2 * count))
fi
[ -n "$games" ] || games=4
[ "$games" -ge 1 ] || { echo "xboard_match: at least one game" >&2; exit 2; }

mkdir -p "$out"
pgn="$out/match.pgn"
debug="$out/xboard.debug"
log="$out/xboard.log"
summary="$out/summary.txt"
rm -f "$pgn" "$debug" "$log" "$summary"

# --- a private X display ---------------------------------------------------
display=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "xboard_match: no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "xboard_match: Xvfb did not start" >&2; cat "$out/xvfb.log" >&2; exit 1; }

# --- the match -----------------------------------------------------------------
# Fairy-Max crashes on start-up with address randomisation on.
opponent_command="$opponent"
[ "$opponent" != fairymax ] || opponent_command="setarch x86_64 -R /usr/games/fairymax"
args=(-variant knightmate
      -fcp "$engine${engine_args:+ $engine_args}" -fd "$(dirname "$engine")"
      -scp "$opponent_command" -sd /usr/games
      -mg "$games" -sgf "$pgn"
      -debug -nameOfDebugFile "$debug" -engineDebugOutput 1
      -xexit -xpopup "${ponder:--xponder}" -thinking
      -testLegality true -testClaims true -checkMates true -autoCallFlag true)
if [ -n "$st" ]; then
  args+=(-st "0:$st")
  per_game=$((st * 2 * 300 + 120))
else
  args+=(-tc "$tc" -mps "$mps" -inc 0)
  per_game=$((tc * 60 * 2 * 6 + 120))
fi
[ -z "$positions" ] || args+=(-lpf "$positions" -lpi -2)
limit=$((games * per_game))

echo "xboard_match: $games games, $(basename "$engine")${engine_args:+ $engine_args} against $opponent, log in $out"
status=0
DISPLAY=":$display" timeout "$limit" xboard "${args[@]}" >"$log" 2>&1 || status=$?

# --- what happened -------------------------------------------------------------
failures=()
[ "$status" -eq 0 ] || failures+=("xboard ended with status $status (124: over the time limit of $limit s)")
[ -s "$pgn" ] || failures+=("no games were saved")
[ -s "$debug" ] || failures+=("no debug log")

played=0
[ -s "$pgn" ] && played=$(grep -c '^\[Result ' "$pgn" || true)
[ "$played" -eq "$games" ] || failures+=("$played of $games games saved")

for pattern in 'Illegal move' 'Forfeit due to' 'False win claim' 'False draw claim' 'False illegal-move claim' \
               'exited unexpectedly' 'exits in draw position' 'Failed to start'; do
  if grep -q -- "$pattern" "$debug" "$log" "$pgn" 2>/dev/null; then
    failures+=("\"$pattern\": $(grep -h -m1 -- "$pattern" "$debug" "$log" "$pgn" 2>/dev/null | head -1)")
  fi
done
# An error line or a user error from Tarvok (xboard's first engine) is protocol
# trouble. (Fairy-Max answers xboard's closing "result" with an error line of
# its own, which says nothing about Tarvok; its complaints about Tarvok's moves
# are the "Illegal move" lines above.)
if grep -qE '^[0-9]+ <first ?: (Error|tellusererror)' "$debug" 2>/dev/null; then
  failures+=("Tarvok error line: $(grep -m1 -E '^[0-9]+ <first ?: (Error|tellusererror)' "$debug")")
fi

# One line per game: colours, result and xboard's reason; time forfeits and
# unfinished games are failures.
if [ -s "$pgn" ]; then
  awk -v engine="Tarvok" '
    /^\[White "/ { white = substr($0, 9, length($0) - 10) }
    /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
    /^\[Result "/ { result = substr($0, 10, length($0) - 11) }
    /^\[FEN "/ { fen = substr($0, 7, length($0) - 8) }
    /^\[Event / && white != "" { flush() }
    { if ($0 !~ /^\[/) moves = moves " " $0 }
    END { flush() }
    function flush(   reason) {
      if (white == "") return
      reason = ""
      if (match(moves, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
        reason = substr(moves, RSTART, RLENGTH)
        sub(/ *(1-0|0-1|1\/2-1\/2|\*) *$/, "", reason)
      }
      ++n
      printf "game %d: %s - %s %s %s%s\n", n, white, black, result, reason, (fen != "" ? " from " fen : "")
      white = black = result = fen = moves = ""
    }
  ' "$pgn" >"$summary"
  while IFS= read -r line; do
    case "$line" in
      *" *"*) failures+=("unfinished: $line") ;;
    esac
    case "$line" in
      "game "*": Tarvok"*" - "*" 0-1 "*"on time"*|"game "*" - Tarvok"*" 1-0 "*"on time"*)
        failures+=("time forfeit: $line") ;;
    esac
  done <"$summary"
  awk '
    /^game / {
      tarvok_white = index($0, ": Tarvok") > 0
      if ($0 ~ / 1-0 /) { if (tarvok_white) w++; else l++ }
      else if ($0 ~ / 0-1 /) { if (tarvok_white) l++; else w++ }
      else if ($0 ~ / 1\/2-1\/2 /) d++
    }
    END { printf "Tarvok: %d won, %d lost, %d drawn\n", w, l, d }
  ' "$summary" >>"$summary"
  # The engine's own game-end lines, for the record.
  {
    echo "Tarvok's result lines:"
    grep -E '^[0-9]+ <first : (1-0|0-1|1/2-1/2) ' "$debug" | sed 's/^[0-9]* <first : /  /' || echo "  none"
  } >>"$summary"
fi

cat "$summary" 2>/dev/null || true
if [ ${#failures[@]} -gt 0 ]; then
  echo "xboard_match: FAILED"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "xboard_match: $played games played, no illegal move, protocol error, crash or time forfeit"
