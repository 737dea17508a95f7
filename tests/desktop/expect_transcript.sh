#!/usr/bin/env bash
# Runs a command and compares its standard output with an expected file.
# Usage: expect_transcript.sh EXPECTED ACTUAL COMMAND [ARGS...]
set -uo pipefail
expected=$1 actual=$2
shift 2
"$@" >"$actual"
status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status; standard output in $actual" >&2
  exit 1
fi
diff -u "$expected" "$actual" || { echo "the transcript differs from $expected (got $actual)" >&2; exit 1; }
