#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb picks a free number), so
# the window tests need no desktop and never see one another's windows. Listing a
# test program's cases needs no display.
set -euo pipefail
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT

# Xvfb writes the display number, then a line break, once it accepts clients.
for _ in $(seq 200); do
  if grep -q . "$ready" 2>/dev/null && [ "$(wc -l <"$ready")" -ge 1 ]; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then echo "Xvfb did not start" >&2; exit 1; fi
  sleep 0.05
done
number=$(head -n 1 "$ready")
[ -n "$number" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$number"
status=0
"$@" || status=$?
exit "$status"
