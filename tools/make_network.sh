#!/usr/bin/env bash
# Remakes the strong style's network: self-play data on several cores with
# tarvok-datagen, then tarvok-train, then the network copied to where the
# build embeds it (src/strong/network.tvn). The data and the scratch networks
# stay in the work directory, outside the repository.
#
#   tools/make_network.sh [--work DIR] [--jobs N] [--minutes M] [--nodes N]
#                         [--eval hand|network] [--epochs N] [--threads N] [--seed S]
#                         [--validation F] [--sample-validation] [--init NET] [--no-install]
#
#   --work DIR    data and networks go here (default /tmp/tarvok-network)
#   --jobs N      generator processes, one per core (default 8)
#   --minutes M   how long the generators play (default 50)
#   --nodes N     nodes per move (default 6000)
#   --eval E      the evaluation the generators play with: hand (the first
#                 generation) or network (the embedded one, for the next)
#   --epochs N    training epochs (default 24; the rate drops tenfold every 10)
#   --threads N   training threads (default 4, as for the embedded network: the
#                 same seed, data and thread count give the same network)
#   --seed S      the generators' seeds are S .. S+N-1, the trainer's is S
#   --validation F         the share of every file held out (default 0.02)
#   --sample-validation    hold out a random share of the positions and keep the
#                          epoch that scores them best, as the first two networks
#   --init NET    start the training from this network (fine-tuning; an
#                 unbucketed one goes into every King bucket)
#   --no-install  leave src/strong/network.tvn as it is
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work=/tmp/tarvok-network
jobs=8
minutes=50
nodes=6000
eval=hand
epochs=24
threads=4
seed=1
install=1
validation=0.02
sample=()
init=()
while [ $# -gt 0 ]; do
  case "$1" in
    --work) work="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --minutes) minutes="$2"; shift 2 ;;
    --nodes) nodes="$2"; shift 2 ;;
    --eval) eval="$2"; shift 2 ;;
    --epochs) epochs="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --validation) validation="$2"; shift 2 ;;
    --sample-validation) sample=(--sample-validation); shift ;;
    --init) init=(--init "$2"); shift 2 ;;
    --no-install) install=0; shift ;;
    *) echo "make_network: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$eval" in hand|network) ;; *) echo "make_network: --eval is hand or network" >&2; exit 2 ;; esac

(cd "$root" && cmake --preset release >/dev/null && cmake --build build/release -j 2 --target tarvok-datagen tarvok-train)
mkdir -p "$work"
cp "$root/build/release/tarvok-datagen" "$work/tarvok-datagen"
pids=()
for i in $(seq 0 $((jobs - 1))); do
  s=$((seed + i))
  "$work/tarvok-datagen" --out "$work/data_$s.bin" --seed "$s" --nodes "$nodes" --minutes "$minutes" "--$eval" \
    2>"$work/datagen_$s.log" &
  pids+=($!)
done
echo "make_network: $jobs generators for $minutes minutes, progress in $work/datagen_*.log"
for p in "${pids[@]}"; do wait "$p"; done
for i in $(seq 0 $((jobs - 1))); do tail -n 1 "$work/datagen_$((seed + i)).log"; done

"$root/build/release/tarvok-train" --out "$work/network.tvn" --epochs "$epochs" --drop-every 10 \
  --threads "$threads" --seed "$seed" --validation "$validation" "${sample[@]}" "${init[@]}" "$work"/data_*.bin 2>&1 | tee "$work/train.log"
if [ "$install" = 1 ]; then
  cp "$work/network.tvn" "$root/src/strong/network.tvn"
  echo "make_network: installed $root/src/strong/network.tvn; rebuild, then re-record tests/strong/pinned_results_test.cpp"
fi
