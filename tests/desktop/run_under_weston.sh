#!/usr/bin/env bash
# Runs a program on a Wayland compositor of its own: headless weston with a
# socket of a unique name in a private XDG_RUNTIME_DIR, stopped again on every
# way out. The program sees WAYLAND_DISPLAY and neither DISPLAY nor
# QT_QPA_PLATFORM, as on a Wayland desktop: it picks the platform itself.
# Usage: run_under_weston.sh PROGRAM [ARGS...]; exit code 77 means skipped.
set -euo pipefail

if ! command -v weston >/dev/null 2>&1; then
  echo "SKIPPED: weston is not installed (scripts/install-deps installs it)"
  exit 77
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket="halmoret-$(basename "$runtime")"
weston_pid=""
cleanup() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --width=1024 --height=768 >"$runtime/weston.log" 2>&1 &
weston_pid=$!

for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "SKIPPED: weston could not start here:"
    sed 's/^/  /' "$runtime/weston.log"
    weston_pid=""
    exit 77
  fi
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "SKIPPED: weston gave no socket within 10 seconds:"
  sed 's/^/  /' "$runtime/weston.log"
  exit 77
fi

echo "weston on $socket"
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$@"
