#!/usr/bin/env bash
# Runs a test program as an ordinary user: as root every folder is readable, so
# tests of unreadable folders drop to "nobody" first. The fresh environment that
# user gets keeps the sanitizer settings the test command exported.
if [ "$(id -u)" -eq 0 ]; then
  keep=()
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [ -n "${!name+set}" ]; then keep+=("$name=${!name}"); fi
  done
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- env "${keep[@]}" "$@"
fi
exec "$@"
