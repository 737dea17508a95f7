#!/usr/bin/env bash
# Runs a test program on an X server of its own: Xvfb on a free display that
# Xvfb picks itself (-displayfd), stopped again on every way out.
# Usage: run_under_xvfb.sh PROGRAM [ARGS...]; exit code 77 means skipped.
set -euo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"
  exit 77
fi
source "$(dirname "$0")/../support/background.sh"

# Xvfb writes the number of the display it took to descriptor 3.
start_helper xvfb Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display"
has_display() { [ -s "$work/display" ]; }
await_helper "Xvfb gave no display" has_display

display=":$(head -n 1 "$work/display")"
echo "Xvfb on display $display"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
