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

work=$(mktemp -d)
launcher_pid=""
cleanup() {
  if [ -n "$launcher_pid" ]; then
    kill "$launcher_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The launcher puts the bus's socket there; it is the test's own.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

"$(find_launcher)" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!

# Asked without auto-starting, so that the bus does not start a second one.
has_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
  has_bus && break
  if ! kill -0 "$launcher_pid" 2>/dev/null; then
    echo "SKIPPED: the accessibility bus could not start:"
    sed 's/^/  /' "$work/launcher.log"
    launcher_pid=""
    exit 77
  fi
  sleep 0.1
done
if ! has_bus; then
  echo "SKIPPED: the accessibility bus did not come up within 10 seconds"
  exit 77
fi

echo "accessibility bus up"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
