#!/bin/sh
# setup-run-test.sh SOURCE: 'scripts/setup run' on a machine without a display says so in the
# editor's words and stops before installing or building anything.
set -u
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$1/scripts/setup" run 2>&1)
status=$?
expected="quillmorph: no display found; set DISPLAY or WAYLAND_DISPLAY, or use qmorph for the command-line work"
[ $status -eq 1 ] || { echo "exit status $status, expected 1"; echo "$out"; exit 1; }
[ "$out" = "$expected" ] || { echo "printed:"; echo "$out"; exit 1; }
