# Sourced by the test harnesses: one helper (an X server, a window manager, a
# compositor, a bus launcher) started in the background with a scratch
# directory of its own, both gone again on every way out.
#   start_helper LOG COMMAND...   starts it, output to $work/LOG.log
#   await_helper WHAT CHECK...    returns once CHECK succeeds (60 seconds at
#                                 most, ample on a loaded machine; at once if
#                                 the helper dies); else says "SKIPPED: WHAT",
#                                 shows the helper's output and exits 77
work=$(mktemp -d)
helper_pid=""
cleanup() {
  if [ -n "$helper_pid" ]; then
    kill "$helper_pid" 2>/dev/null || true
    wait "$helper_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

start_helper() {
  local log=$1
  shift
  "$@" >"$work/$log.log" 2>&1 &
  helper_pid=$!
}

await_helper() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    kill -0 "$helper_pid" 2>/dev/null || break
    sleep 0.1
  done
  "$@" && return 0
  echo "SKIPPED: $what:"
  sed 's/^/  /' "$work"/*.log
  exit 77
}
