#!/usr/bin/env bash
# Runs a program under the openbox window manager on the X server named by
# DISPLAY (put run_under_xvfb.sh in front), with openbox's own default
# configuration, not the user's. Openbox is stopped again on every way out.
# Usage: with_openbox.sh PROGRAM [ARGS...]; exit code 77 means skipped.
set -euo pipefail

for tool in openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
[ -n "${DISPLAY:-}" ] || { echo "with_openbox.sh needs an X server in DISPLAY" >&2; exit 1; }

work=$(mktemp -d)
wm_pid=""
cleanup() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!

# The manager is ready once it names its check window on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "SKIPPED: openbox did not start:"
    cat "$work/openbox.log"
    wm_pid=""
    exit 77
  fi
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not take the display within 10 seconds" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi
echo "openbox manages $DISPLAY"
"$@"
