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
source "$(dirname "$0")/../support/background.sh"

start_helper openbox env XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable
# The manager is ready once it names its check window on the root window.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
await_helper "openbox did not take the display" managing
echo "openbox manages $DISPLAY"
"$@"
