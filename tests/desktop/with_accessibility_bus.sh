#!/usr/bin/env bash
# Runs a program on a D-Bus session bus of its own (dbus-run-session) with
# at-spi2-core's accessibility bus started on it, as a desktop session has
# them, and with Qt's accessibility bridge on. Bus and launcher go when the
# program ends.
# Usage: with_accessibility_bus.sh PROGRAM [ARGS...]; exit code 77 means skipped.
set -euo pipefail

find_launcher() {
  for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && { echo "$candidate"; return 0; }
  done
  return 1
}

if [ "${1:-}" != "--on-the-bus" ]; then
  for tool in dbus-run-session dbus-send; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
      exit 77
    fi
  done
  if ! find_launcher >/dev/null; then
    echo "SKIPPED: at-spi2-core's bus launcher is not installed (scripts/install-deps installs it)"
    exit 77
  fi
  # The configuration of the session bus comes with dbus; the test must not
  # reach any bus of the user's.
  exec dbus-run-session -- "$0" --on-the-bus "$@"
fi
shift

source "$(dirname "$0")/../support/background.sh"

# The launcher puts the bus's socket there; it is the test's own.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

start_helper launcher "$(find_launcher)" --launch-immediately
# Asked without auto-starting, so that the bus does not start a second one.
has_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
await_helper "the accessibility bus could not start" has_bus

echo "accessibility bus up"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
