#!/usr/bin/env bash
# The whole process from exec to its window on the screen: halmoret-host
# showing one keyboard (a host script that creates it and waits) against the
# bare Qt program with the same widgets, in alternating runs on the X server
# of DISPLAY without a window manager. Prints the medians and their ratios.
# Usage: compare_startup.sh WATCH HOST BARE [ROUNDS]
set -euo pipefail
watch=$1 host=$2 bare=$3 rounds=${4:-31}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HALMORET_REGISTRY="$work/registry.json"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'create kb Halmoret.Scannable\nwait 600000\n' >"$work/keyboard.hscript"

run_host() { "$watch" Halmoret "$host" --script "$work/keyboard.hscript"; }
run_bare() { "$watch" Halmoret "$bare"; }

# One of each first, untimed: the libraries in the page cache, the registry written.
run_host >/dev/null
run_bare >/dev/null
for _ in $(seq "$rounds"); do
  run_host >>"$work/host"
  run_bare >>"$work/bare"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
host_ms=$(cut -d' ' -f1 "$work/host" | median)
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
host_frame_ms=$(cut -d' ' -f2 "$work/host" | median)
bare_frame_ms=$(cut -d' ' -f2 "$work/bare" | median)
host_kib=$(cut -d' ' -f3 "$work/host" | median)
bare_kib=$(cut -d' ' -f3 "$work/bare" | median)

echo
echo "Start to window mapped and to its first frame painted, and resident memory once up; medians of $rounds alternating runs:"
awk -v h="$host_ms" -v b="$bare_ms" 'BEGIN { printf "  exec to mapped:      halmoret-host %7.1f ms / bare Qt %7.1f ms = %5.2fx  (target 1.1x)\n", h, b, h / b }'
awk -v h="$host_frame_ms" -v b="$bare_frame_ms" 'BEGIN { printf "  exec to first frame: halmoret-host %7.1f ms / bare Qt %7.1f ms = %5.2fx\n", h, b, h / b }'
awk -v h="$host_kib" -v b="$bare_kib" 'BEGIN { printf "  resident memory:     halmoret-host %7.1f MB / bare Qt %7.1f MB = %+5.1f MB  (target +2 MB)\n", h / 1024, b / 1024, (h - b) / 1024 }'
