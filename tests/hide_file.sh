#!/usr/bin/env bash
# Runs a command with FILE hidden behind /dev/null in a mount namespace of its own,
# as on a machine without it:  hide_file.sh FILE COMMAND...
# Root makes the namespace directly, any other user inside an unprivileged user
# namespace. Where the kernel allows neither, the command does not run and exit
# status 77 (the test's SKIP_RETURN_CODE) marks it skipped, with the reason.
set -euo pipefail
file=$1
shift
if [ "$(id -u)" -eq 0 ]; then namespace=(unshare -m); else namespace=(unshare -r -m); fi
if ! reason=$("${namespace[@]}" mount --bind /dev/null "$file" 2>&1); then
  echo "skipped: $file cannot be hidden in a mount namespace here (${namespace[*]}: ${reason%%$'\n'*})"
  exit 77
fi
exec "${namespace[@]}" sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$file" "$@"
