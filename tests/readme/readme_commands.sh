#!/usr/bin/env bash
# Runs the README's shell commands as a newcomer would type them, one after
# another in one shell, from a copy of the tree's root in a fresh temporary
# folder with a home of its own, so that a README command that fails fails
# the tests. The build tree under test stands for every build/<preset>
# folder the commands name (they are only read or run, never configured).
# Runs on an X server of its own (run_under_xvfb.sh): the interactive host
# sessions, which last until their window is closed, must start and still
# run after a few seconds.
# Usage: readme_commands.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2

# The commands it does not run, each with the reason (a command is matched
# by its start).
skipped=(
  "make run|configures and builds the tree itself; the host it runs is run below"
  "make test|runs these tests themselves"
  "make package|builds the package tree; install_deb_package_test makes the packages"
  "sudo apt|installs into the system; scripts/check-installed-packages does so on a machine of its own"
  "halmoret-register /usr/|uses the installed package; scripts/check-installed-packages does so"
  "halmoret-register --list|lists the user's registry after the package commands; the registry's own --list runs below"
  "halmoret-register --prune|prunes the user's registry after the package commands; the build tree's --prune runs below"
  "man halmoret-host|reads the installed package; scripts/check-installed-packages does so"
  "make abi-baseline|builds the packages and rewrites the ABI baseline of the source tree; scripts/check-packages compares with it"
  "cmake --preset release|builds the whole optimised tree; the tree under test stands for it"
)
# Interactive sessions, which run until their window is closed: the host
# with options and their values (a value may be quoted), but neither a
# script, the demonstration nor the help.
interactive='^build/dev/refhost/halmoret-host( +--[a-z-]+( +("[^"]*"|[^-#" ][^ ]*))?)*( +#.*)?$'
not_interactive=' --(script|demo|help)( |$)'

# The fenced ```sh blocks, a line continued by a backslash joined to the next.
mapfile -t commands < <(awk '
  /^```sh$/ { inside = 1; next }
  /^```/ { inside = 0; next }
  inside && /^[[:space:]]*(#|$)/ { next }
  inside { if (sub(/\\$/, "")) { held = held $0; next } print held $0; held = "" }
' "$source_dir/README.md")
[ ${#commands[@]} -gt 0 ] || { echo "no \`\`\`sh block in $source_dir/README.md"; exit 1; }

work=$(mktemp -d /tmp/halmoret-readme.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/build" "$work/home"
cp -R "$source_dir/examples" "$source_dir/README.md" "$work/tree/"
for preset in dev release; do ln -s "$build_dir" "$work/tree/build/$preset"; done
# The pkg-config example compiles the host's own host.cpp.
cp "$source_dir/tests/install/consumer.cpp" "$work/tree/host.cpp"
cd "$work/tree" || exit 1
export HOME=$work/home
unset HALMORET_REGISTRY XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME

failed=0
fail() {
  echo "FAILED (exit status $1): $2"
  failed=1
}

# Interactive sessions in a row run side by side, each for its three
# seconds; the next other command waits for them.
sessions=()
session_commands=()
settle_sessions() {
  local i status
  for i in "${!sessions[@]}"; do
    wait "${sessions[$i]}"
    status=$?
    [ $status -eq 124 ] || [ $status -eq 0 ] || fail $status "${session_commands[$i]}"
  done
  sessions=()
  session_commands=()
}

for command in "${commands[@]}"; do
  reason=""
  for row in "${skipped[@]}"; do
    [[ $command == "${row%%|*}"* ]] && reason=${row#*|}
  done
  if [ -n "$reason" ]; then
    echo "SKIPPED: $command  ($reason)"
    continue
  fi
  echo "RUN: $command"
  if [[ $command =~ $interactive && ! $command =~ $not_interactive ]]; then
    timeout 3 bash -c "$command" &
    sessions+=($!)
    session_commands+=("$command")
    continue
  fi
  settle_sessions
  eval "$command"
  status=$?
  [ $status -eq 0 ] || fail $status "$command"
done
settle_sessions
exit $failed
