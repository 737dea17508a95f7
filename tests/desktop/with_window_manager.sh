#!/usr/bin/env bash
# Runs a program under a window manager (openbox, icewm or fluxbox) on the X
# server named by DISPLAY (put run_under_xvfb.sh in front), with the manager's
# own default configuration, not the user's: its home and configuration
# folders are scratch ones. The manager is stopped again on every way out.
# Usage: with_window_manager.sh MANAGER PROGRAM [ARGS...]; exit code 77 means
# skipped. The program finds the manager's name in HALMORET_WINDOW_MANAGER.
set -euo pipefail

manager=${1:?usage: with_window_manager.sh MANAGER PROGRAM [ARGS...]}
shift
case "$manager" in
  openbox) command=(openbox --sm-disable) ;;
  icewm) command=(icewm) ;;
  fluxbox) command=(fluxbox) ;;
  *) echo "with_window_manager.sh: no window manager '$manager' (openbox, icewm, fluxbox)" >&2; exit 1 ;;
esac
for tool in "${command[0]}" xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
[ -n "${DISPLAY:-}" ] || { echo "with_window_manager.sh needs an X server in DISPLAY" >&2; exit 1; }
source "$(dirname "$0")/../support/background.sh"

mkdir -p "$work/home"
# In a session of its own, stopped as a whole: fluxbox sometimes outlives
# SIGTERM, in forked copies of itself too.
start_helper "$manager" setsid env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  "${command[@]}"
stop_manager() {
  kill -TERM -- -"$helper_pid" 2>/dev/null || true
  for _ in $(seq 20); do
    kill -0 -- -"$helper_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- -"$helper_pid" 2>/dev/null || true
  cleanup
}
trap stop_manager EXIT
# The manager is ready once it names its check window on the root window.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
await_helper "$manager did not take the display" managing
echo "$manager manages $DISPLAY"
HALMORET_WINDOW_MANAGER="$manager" "$@"
