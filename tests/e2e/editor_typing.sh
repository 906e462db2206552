#!/usr/bin/env bash
# The real editor under a real X server and window manager, driven by real key events: a file
# named on the command line is typed into at once (it must be the current document without any
# click), saved with Ctrl+S, and its bytes checked; text is copied out to and pasted in from
# another program through the clipboard; a file handed over by a second start becomes the
# current document too.
#
#   editor_typing.sh path/to/quillmorph
#
# Exits 77 (skipped) only when the X tools are not installed; CI installs them.
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

editor=$1
source "$(dirname "$0")/lib/x_session.bash"
need_tools Xvfb openbox xdotool xclip
private_home
# The editor keeps its settings beside itself when it can: run a copy from the work folder.
mkdir -p "$work/bin"
cp "$editor" "$work/bin/quillmorph"

start_x_session

printf 'first line\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n' >"$work/notes.txt"
cd "$work"
QT_QPA_PLATFORM=xcb "$work/bin/quillmorph" notes.txt >"$work/editor.log" 2>&1 &
editor_pid=$!
pids+=($editor_pid)
editor_state() {
  if kill -0 "$editor_pid" 2>/dev/null; then echo "the editor is running"; else
    local status=0
    wait "$editor_pid" || status=$?
    echo "the editor exited with status $status"
  fi
}
# A loaded machine (the tests run in parallel) may take a while to show it.
wait_for 90 xdotool search --onlyvisible --name 'Scribewren - notes.txt' >/dev/null || fail "no editor window; $(editor_state)"
window=$(xdotool search --onlyvisible --name 'Scribewren - notes.txt' | head -n 1)
# The window manager gives the new window the focus; the keys start once it has. Activating
# the main window, as a click on its title would, never makes a document current by itself.
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
if ! wait_for 15 is_active "$window"; then
  xdotool windowactivate "$window" >/dev/null 2>&1 || true
  wait_for 30 is_active "$window" ||
    fail "the editor's window never became active (active: $(xdotool getactivewindow 2>&1), editor: $window)"
fi
sleep 1

keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 "$1"; }

file_is() {  # file, expected bytes (printf format)
  [ "$(od -An -tx1 "$1")" = "$(printf "$2" | od -An -tx1)" ]
}

# No click anywhere: the document opened at start-up takes the keys and Ctrl+S saves it.
typed 'Hello, '
keys End
typed 'world'
keys Down End Return
typed 'typed!'
keys BackSpace BackSpace BackSpace
keys ctrl+z                      # the three Backspaces are one step
keys shift+Home ctrl+c           # the new line, selected, goes to the clipboard
keys End
keys ctrl+s
expected='Hello, first lineworld\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\ntyped!\r\n'
wait_for 30 file_is notes.txt "$expected" ||
  fail "notes.txt holds $(od -c notes.txt | head -n 8)"
copied=$(xclip -o -selection clipboard)
[ "$copied" = 'typed!' ] || fail "the clipboard holds '$copied'"
# The keyboard selection became the primary selection when Shift was released.
primary=$(xclip -o -selection primary)
[ "$primary" = 'typed!' ] || fail "the primary selection holds '$primary'"

# Text from another program comes in through the clipboard.
printf 'from outside' | xclip -i -selection clipboard
sleep 0.5
keys ctrl+v ctrl+s
expected='Hello, first lineworld\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\ntyped!from outside\r\n'
wait_for 30 file_is notes.txt "$expected" ||
  fail "after the paste notes.txt holds $(od -c notes.txt | head -n 8)"

# The middle button pastes the primary selection of another program where it is clicked: below
# the last line, at the end of the text.
printf 'primary' | xclip -i -selection primary
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * 3 / 4)) click 2
keys ctrl+s
expected="${expected}primary"
wait_for 30 file_is notes.txt "$expected" ||
  fail "after the middle click notes.txt holds $(od -c notes.txt | head -n 8)"

# A second start hands its file over; that document is the current one at once.
printf 'other \xe6\x97\xa5\n' >"$work/other.txt"
QT_QPA_PLATFORM=xcb "$work/bin/quillmorph" other.txt >>"$work/editor.log" 2>&1 || fail "hand-over failed"
wait_for 60 xdotool search --onlyvisible --name 'Scribewren - other.txt' >/dev/null || fail "the handed-over file is not current"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 1
keys End
typed '+1'
keys ctrl+s
wait_for 30 file_is other.txt 'other \xe6\x97\xa5+1\n' || fail "other.txt holds $(od -c other.txt | head -n 4)"
echo "editor typing, saving, clipboard and hand-over: ok"
