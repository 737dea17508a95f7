#!/usr/bin/env bash
# Runs a host that cannot start its window system and checks that it says so
# on one line matching PATTERN and exits with status 1: no abort, no Qt noise.
# The host runs with XDG_RUNTIME_DIR a fresh private folder under /tmp, where
# Wayland looks for its socket: a Unix socket path has at most 108 bytes, so
# it cannot lie in a build tree that may be anywhere.
# Usage: expect_start_failure.sh PATTERN COMMAND [ARGS...]
set -uo pipefail
pattern=$1
shift
runtime=$(mktemp -d /tmp/halmoret-run.XXXXXX) || exit 1
err=$runtime/stderr
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime "$@" >/dev/null 2>"$err"
status=$?
lines=$(wc -l <"$err")
if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -Eq -- "$pattern" "$err"; then
  echo "expected exit status 1 and one line matching: $pattern" >&2
  echo "got exit status $status and $lines lines:" >&2
  cat "$err" >&2
  exit 1
fi
cat "$err"
