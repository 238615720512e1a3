#!/usr/bin/env bash
# Runs a test program as an ordinary user: as root every folder is readable, so
# tests of unreadable folders drop to "nobody" first.
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- "$@"
fi
exec "$@"
