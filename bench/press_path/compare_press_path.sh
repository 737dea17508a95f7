#!/usr/bin/env bash
# The press path, XTest key-down to the host hearing it, through the host kit
# (to the hub's VKPressed) and to a bare Qt key handler, in alternating runs
# on the X server of DISPLAY. Prints the medians of the runs' medians and
# p99s, and the ratio.
# Usage: compare_press_path.sh PRESS_PATH [ROUNDS] [PRESSES]
set -euo pipefail
program=$1 rounds=${2:-5} presses=${3:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HALMORET_REGISTRY="$work/registry.json"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
for _ in $(seq "$rounds"); do
  "$program" kit "$presses" >>"$work/kit"
  "$program" bare "$presses" >>"$work/bare"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
kit=$(cut -d' ' -f2 "$work/kit" | median) bare=$(cut -d' ' -f2 "$work/bare" | median)
kit99=$(cut -d' ' -f3 "$work/kit" | median) bare99=$(cut -d' ' -f3 "$work/bare" | median)
echo
echo "XTest key-down to the host hearing it, medians of $rounds alternating runs of $presses presses:"
awk -v k="$kit" -v b="$bare" -v k99="$kit99" -v b99="$bare99" 'BEGIN {
  printf "  host kit to VKPressed %6.3f ms (p99 %6.3f) / bare Qt key handler %6.3f ms (p99 %6.3f) = %5.2fx  (target 1.5x)\n",
         k, k99, b, b99, k / b }'
