#!/usr/bin/env bash
# Runs a test program on an X server of its own: Xvfb on a free display that
# Xvfb picks itself (-displayfd), stopped again on every way out.
# Usage: run_under_xvfb.sh PROGRAM [ARGS...]; exit code 77 means skipped.
set -euo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"
  exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    xvfb_pid=""
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb gave no display within 10 seconds" >&2
  exit 1
fi

display=":$(head -n 1 "$work/display")"
echo "Xvfb on display $display"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
