#!/usr/bin/env bash
# Plays the matches that calibrate the strength limit and prints their
# results as the lines tools/strength_fit.py reads.
#
#   tools/strength_matches.sh [--engine PATH] [--out DIR] [--concurrency N] < MATCHES
#
# Each line of MATCHES is "SETTING OPPONENT GAMES": SETTING is Ln (Skill
# Level n) or En (UCI_LimitStrength on and UCI_Elo n), OPPONENT one of those
# or fairymax or sjaakii. Every match is at 10 s + 0.1 s a game, from the
# openings of tools/openings.epd in order, each with both colours; a second
# match of the same pairing goes on with the openings where the first ended.
# The games go to DIR (default strength-games) as PGN with cutechess-cli's
# log; each match prints "SETTING OPPONENT W D L" (W-D-L from SETTING's side),
# which tools/match_summary.py can check for faults. An En setting plays the
# level that the engine's table gives it: give the fit that level.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
engine=$here/build/release/tarvok
out=strength-games
concurrency=3
cutechess=${CUTECHESS:-cutechess-cli}
while [ $# -gt 0 ]; do
  case $1 in
    --engine) engine=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --concurrency) concurrency=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
side() {
  case $1 in
    fairymax) args=(name=Fairy-Max cmd=setarch arg=x86_64 arg=-R arg=/usr/games/fairymax proto=xboard) ;;
    sjaakii) args=(name=SjaakII cmd=sjaakii proto=xboard) ;;
    L[0-9]*) args=("name=Tarvok-$1" "cmd=$engine" proto=uci option.Style=strong "option.Skill Level=${1#L}") ;;
    E[0-9]*) args=("name=Tarvok-$1" "cmd=$engine" proto=uci option.Style=strong option.UCI_LimitStrength=true
                   "option.UCI_Elo=${1#E}") ;;
    *) echo "unknown setting or opponent $1" >&2; exit 2 ;;
  esac
}
declare -A next_opening
while read -r setting opponent games rest; do
  [ -z "$setting" ] || [ "${setting:0:1}" = "#" ] && continue
  key=$setting-$opponent
  start=${next_opening[$key]:-1}
  next_opening[$key]=$((start + games / 2))
  side "$setting"; a=("${args[@]}")
  side "$opponent"; b=("${args[@]}")
  name=$out/$key-$start
  "$cutechess" -variant knightmate -engine "${a[@]}" -engine "${b[@]}" -each tc=10+0.1 -games "$games" \
    -concurrency "$concurrency" -openings file="$here/tools/openings.epd" format=epd order=sequential start="$start" \
    -repeat -recover -pgnout "$name.pgn" -ratinginterval 0 > "$name.log" 2>&1
  # cutechess-cli's last "Score of A vs B: W - L - D" line.
  score=$(grep '^Score of' "$name.log" | tail -1)
  read -r w l d <<< "$(sed -E 's/.*: ([0-9]+) - ([0-9]+) - ([0-9]+) .*/\1 \2 \3/' <<< "$score")"
  echo "${setting#[LE]} ${opponent#L} $w $d $l  # $setting vs $opponent, $name.pgn"
done
