#!/usr/bin/env bash
# The lists at work in the real editor under a real X server and window manager, driven by real
# key events: Ctrl+1 runs regular-expression list 1 and Alt+2 plain list 2 over the whole text,
# Ctrl+Z takes one run back in one step, F10 steps through list 1 rule by rule, and Esc stops a
# run that would never end, leaving the text as it was.
#
#   list_keys.sh path/to/quillmorph
#
# Exits 77 (skipped) only when the X tools are not installed; CI installs them.
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

editor=$1
source "$(dirname "$0")/lib/x_session.bash"
need_tools Xvfb openbox xdotool
private_home
# The settings file beside the editor's copy defines the lists.
mkdir -p "$work/bin" "$work/lists"
cp "$editor" "$work/bin/quillmorph"
printf 'cat dog\ndog "big dog"\n' >"$work/lists/r1.txt"
printf 'big small\n' >"$work/lists/p2.txt"
# The c makes the pattern worth trying on the long line of a's; the b before it fails every try.
printf '(a|aa)*c x\n' >"$work/lists/r3.txt"
cat >"$work/bin/quillmorph.ini" <<INI
[Replace Item]
quillmorph0=$work/lists/r1.txt
replace1=$work/lists/p2.txt
quillmorph2=$work/lists/r3.txt
INI

start_x_session

printf 'a cat\n' >"$work/pets.txt"
cd "$work"
QT_QPA_PLATFORM=xcb "$work/bin/quillmorph" pets.txt >"$work/editor.log" 2>&1 &
editor_pid=$!
pids+=($editor_pid)
wait_for 90 xdotool search --onlyvisible --name 'Scribewren - pets.txt' >/dev/null || fail "no editor window"
window=$(xdotool search --onlyvisible --name 'Scribewren - pets.txt' | head -n 1)
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
if ! wait_for 15 is_active "$window"; then
  xdotool windowactivate "$window" >/dev/null 2>&1 || true
  wait_for 30 is_active "$window" || fail "the editor's window never became active"
fi
sleep 1

keys() { xdotool key --delay 80 "$@"; }
file_is() {  # file, expected bytes (printf format)
  [ "$(od -An -tx1 "$1")" = "$(printf "$2" | od -An -tx1)" ]
}
saved_is() {  # expected bytes; saves first
  keys ctrl+s
  wait_for 30 file_is pets.txt "$1" || fail "pets.txt holds $(od -c pets.txt | head -n 4), expected $1"
}

# Each rule of list 1 sees the previous one's output; plain list 2 rewrites what it left.
keys ctrl+1
saved_is 'a big dog\n'
keys alt+2
saved_is 'a small dog\n'
keys ctrl+z
saved_is 'a big dog\n'
keys ctrl+z
saved_is 'a cat\n'

# F10 applies one rule of list 1 at a time; past the last rule it changes nothing.
keys F10
saved_is 'a dog\n'
keys F10
saved_is 'a big dog\n'
keys F10
saved_is 'a big dog\n'

# A run that never ends shows its progress dialog; Esc stops it and the text stays.
line=$(head -c 20000 /dev/zero | tr '\0' a)
printf '%sb c\n' "$line" >"$work/long.txt"
QT_QPA_PLATFORM=xcb "$work/bin/quillmorph" long.txt >>"$work/editor.log" 2>&1 || fail "hand-over failed"
wait_for 60 xdotool search --onlyvisible --name 'Scribewren - long.txt' >/dev/null || fail "long.txt did not open"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 1
keys ctrl+3
# The progress dialog shows after a quarter of a second and, being modal, takes the keys.
sleep 2
keys Escape
# The editor answers again: typing reaches the document, at the caret where it was, and saves.
xdotool type --delay 80 'z'
keys ctrl+s
expected="z${line}b c\n"
wait_for 60 file_is long.txt "$expected" || fail "long.txt holds $(tail -c 40 long.txt | od -c | head -n 4)"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor is gone"
echo "list keys, undo, step and stopping a runaway run: ok"
