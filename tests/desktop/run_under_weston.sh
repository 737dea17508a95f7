#!/usr/bin/env bash
# Runs a program on a Wayland compositor of its own: headless weston with a
# socket of a unique name in a private XDG_RUNTIME_DIR, stopped again on every
# way out. The program sees WAYLAND_DISPLAY and neither DISPLAY nor
# QT_QPA_PLATFORM, as on a Wayland desktop: it picks the platform itself.
# Weston renders (pixman) and lets weston-screenshooter read the screen
# (--debug), a desktop of one colour without a panel (weston.ini).
# With --on-x11, weston runs in a window of the X server on DISPLAY instead
# (run_under_xvfb.sh), which gives it a keyboard and a pointer: the program
# keeps DISPLAY, and XTest presses sent there reach weston as a user's.
# Usage: run_under_weston.sh [--on-x11] PROGRAM [ARGS...]; exit code 77 means
# skipped.
set -euo pipefail

if ! command -v weston >/dev/null 2>&1; then
  echo "SKIPPED: weston is not installed (scripts/install-deps installs it)"
  exit 77
fi
backend=headless
program_env=(-u DISPLAY)
if [ "${1-}" = --on-x11 ]; then
  shift
  if [ -z "${DISPLAY-}" ]; then
    echo "SKIPPED: --on-x11 needs an X server (run me through run_under_xvfb.sh)"
    exit 77
  fi
  backend=x11
  program_env=()
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/background.sh"

runtime="$work/runtime"
mkdir -m 700 "$runtime"
socket="halmoret-$(basename "$work")"
start_helper weston env XDG_RUNTIME_DIR="$runtime" weston --backend="$backend-backend.so" --use-pixman --debug \
  --config="$here/weston.ini" --socket="$socket" --idle-time=0 --width=1024 --height=768
listening() { [ -S "$runtime/$socket" ]; }
await_helper "weston could not start here" listening

echo "weston on $socket"
env "${program_env[@]}" -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$@"
