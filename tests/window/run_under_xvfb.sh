#!/usr/bin/env bash
# Runs a test program on an X server of its own: Xvfb on a free display that
# Xvfb picks itself (-displayfd), stopped again on every way out.
# Usage: run_under_xvfb.sh PROGRAM [ARGS...]; exit code 77 means skipped.
set -euo pipefail

for tool in Xvfb xdpyinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
source "$(dirname "$0")/../support/background.sh"

# Xvfb writes the number of the display it took to descriptor 3. Among
# many X servers starting and stopping at once, a client was now and then
# refused by the display Xvfb had just named: then a new Xvfb is started.
# -noreset: by default an X server resets itself when its last client leaves,
# and refuses the clients that connect meanwhile; the check below is such a
# last client, and a window manager started right after it was now and then
# refused on a loaded machine ("Failed to open the display").
has_display() { [ -s "$work/display" ]; }
accepts_clients() { xdpyinfo -display "$display" >/dev/null 2>&1; }
for attempt in 1 2 3; do
  : >"$work/display"
  start_helper xvfb Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display"
  await_helper "Xvfb gave no display" has_display
  display=":$(head -n 1 "$work/display")"
  accepts_clients && break
  echo "Xvfb on display $display refused a client (attempt $attempt of 3)"
  kill "$helper_pid" 2>/dev/null || true
  wait "$helper_pid" 2>/dev/null || true
done
accepts_clients || { echo "SKIPPED: Xvfb started three times, and each time refused a client"; exit 77; }

echo "Xvfb on display $display"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
