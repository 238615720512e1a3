#!/usr/bin/env bash
# Runs a command in namespaces of its own:  in_namespace.sh [--root] FLAGS SETUP COMMAND...
# FLAGS are unshare's (-m, -n, ...); SETUP is a shell line run inside the namespaces
# before COMMAND (a mount, the loopback device). Root makes the namespaces directly,
# any other user inside an unprivileged user namespace. With --root the test needs
# the real root (it starts a process as another user) and any other user skips it.
# Where a namespace cannot be made or SETUP fails, the command does not run and exit
# status 77 (the test's SKIP_RETURN_CODE) marks it skipped, with the reason.
set -euo pipefail
needs_root=0
if [ "$1" = --root ]; then needs_root=1; shift; fi
flags=$1 setup=$2
shift 2
if [ "$(id -u)" -eq 0 ]; then
  namespace=(unshare $flags)
elif [ $needs_root -eq 1 ]; then
  echo "skipped: this test starts a process as another user, which needs root"
  exit 77
else
  namespace=(unshare -r $flags)
fi
if ! reason=$("${namespace[@]}" sh -c "$setup" 2>&1); then
  echo "skipped: no namespace for this test here (${namespace[*]}: ${reason%%$'\n'*})"
  exit 77
fi
exec "${namespace[@]}" sh -c "$setup && exec \"\$@\"" sh "$@"
